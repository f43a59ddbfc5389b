import QtQuick

Item {
    id: drawer
}
