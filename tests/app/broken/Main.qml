import QtQuick
import QtQuick.Window

Window {
    visible: true
    // A type that does not exist: the document cannot be created.
    NoSuchItem { }
}
