import QtQuick

// Page 6 of the settings drawer: the firmware update.
Item {
    id: firmwareUpdatePage
}
