#pragma once

// Numeric identities of the main dialog's controls. Other code reaches a control through
// CTessalyDlg::control(id), so these numbers are the dialog's public surface.
enum ControlId : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDC_FILE_LIST = 1000,
    IDC_ADD_FILE = 1001,
    IDC_REMOVE_FILE = 1002,
    IDC_CLEAR_LIST = 1003,
    IDC_START_CONVERT = 1004,
    IDC_ABOUT = 1005,
    IDC_IMAGE_FORMAT = 1007,
    IDC_OUTPUT_DIR = 1008,
    IDC_CHOOSE_DIR = 1009,
    IDC_OPEN_DIR = 1010,
    IDC_SIZE_LARGE = 1011,
    IDC_SIZE_MEDIUM = 1012,
    IDC_SIZE_SMALL = 1013,
    IDC_LONG_PICTURE = 1014,
    IDC_STOP_CONVERT = 1015,  // in Start's place while a batch runs
    IDC_PROGRESS_TEXT = 1016, // the batch's numbers beside the busy indicator
    IDC_ADD_FOLDER = 1017,    // a folder's documents, its subfolders' too
    IDC_SHOW_CHANGES = 1018,  // tracked changes drawn in the pictures
};

// The window-menu command that opens the About box.
inline constexpr int IDM_ABOUTBOX = 0x0010;
