/*
 * Runs the program through InitInstance and exits with 0 either way.
 */
#include "app/CTessalyApp.h"

int main(int argc, char** argv) {
    CTessalyApp app(argc, argv);
    app.InitInstance();
    return 0;
}
