#pragma once

#include <QApplication>

class QWidget;

// The program's one application object: start-up, the single-instance rule and the modal run
// of the main dialog. There is no event loop outside that dialog.
class CTessalyApp : public QApplication {
    Q_OBJECT
public:
    CTessalyApp(int& argc, char** argv);

    // Runs the program and always returns false: once the main dialog has ended there is
    // nothing left to do.
    bool InitInstance();

    // Shows the window and brings it to the front; a minimised window stays minimised.
    static void bringForward(QWidget* window);
};
