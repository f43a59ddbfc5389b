.pragma library

// The texts of local recording that more than one document shows.

// The reason a local recording or snapshot stopped, from the recorder's
// Failure value (1 disk full, 2 file size limit, 3 folder not writable,
// anything else a write failure).
function reasonText(failure) {
    switch (failure) {
    case 1: return qsTr("磁盘已满")
    case 2: return qsTr("文件超出大小限制")
    case 3: return qsTr("文件夹无法写入")
    default: return qsTr("写入失败")
    }
}
