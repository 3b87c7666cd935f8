import QtQuick

// The main view beside the side menu (70 % of the window's width), both the row's height; the
// window's loader gives the row the window's size.
Row {
    id: row
    required property url installFolder

    MainView {
        width: row.width
        height: row.height
    }
    SubmenuView {
        width: row.width * 0.7
        height: row.height
        installFolder: row.installFolder
    }
}
