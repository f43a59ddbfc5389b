import QtQuick

Item {
    id: titleBar
    height: 40
}
