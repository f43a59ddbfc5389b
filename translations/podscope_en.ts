<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>ConnectionBox</name>
    <message>
        <source>已连接</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>未连接</source>
        <translation>Disconnected</translation>
    </message>
</context>
<context>
    <name>DrawerCameraPage</name>
    <message>
        <source>切换为正置模式，重启后生效，注意吊舱安装方向</source>
        <translation>Switching to upright mode requires a restart to take effect. 
Please note the pod installation orientation.</translation>
    </message>
    <message>
        <source>切换为倒置模式，重启后生效，注意吊舱安装方向</source>
        <translation>Switching to inverted mode requires a restart to take effect. 
Please note the pod installation orientation.</translation>
    </message>
    <message>
        <source>云台重启</source>
        <translation>Reboot</translation>
    </message>
    <message>
        <source>数据显示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>正置模式</source>
        <translation>Upright Mode</translation>
    </message>
    <message>
        <source>倒置模式</source>
        <translation>Inverted Mode</translation>
    </message>
    <message>
        <source>运动速度</source>
        <translation>MoveSpeed</translation>
    </message>
    <message>
        <source>俯仰</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>航向</source>
        <translation>Yaw</translation>
    </message>
    <message>
        <source>转到</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>外发协议</source>
        <translation>Protocol</translation>
    </message>
    <message>
        <source>回传频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>语言选择</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>DrawerDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>DrawerInfoPage</name>
    <message>
        <source>无可用端口</source>
        <translation>No serial port</translation>
    </message>
    <message>
        <source>错误: 视频流地址为空</source>
        <translation>Error: no stream address</translation>
    </message>
    <message>
        <source>错误: 视频流地址须以 rtsp:// 或 udp:// 开头: %1</source>
        <translation>Error: the stream address must start with rtsp:// or udp://: %1</translation>
    </message>
    <message>
        <source>URL 已更新: %1</source>
        <translation>URL updated: %1</translation>
    </message>
    <message>
        <source>错误: 没有填写 TCP 地址</source>
        <translation>Error: no TCP address</translation>
    </message>
    <message>
        <source>错误: TCP 地址无效: %1</source>
        <translation>Error: invalid TCP address: %1</translation>
    </message>
    <message>
        <source>错误: 没有填写 TCP 端口</source>
        <translation>Error: no TCP port</translation>
    </message>
    <message>
        <source>错误: TCP 端口须为 1 到 65535 的整数: %1</source>
        <translation>Error: the TCP port must be a whole number from 1 to 65535: %1</translation>
    </message>
    <message>
        <source>TCP 连接已断开</source>
        <translation>TCP connection closed</translation>
    </message>
    <message>
        <source>正在连接 TCP: %1:%2</source>
        <translation>Connecting TCP: %1:%2</translation>
    </message>
    <message>
        <source>TCP 连接成功</source>
        <translation>TCP connected</translation>
    </message>
    <message>
        <source>TCP 连接失败</source>
        <translation>TCP connection failed</translation>
    </message>
    <message>
        <source>错误: 没有填写波特率</source>
        <translation>Error: no baud rate</translation>
    </message>
    <message>
        <source>错误: 波特率须为 9600 到 921600 的整数: %1</source>
        <translation>Error: the baud rate must be a whole number from 9600 to 921600: %1</translation>
    </message>
    <message>
        <source>错误: 没有选择有效的串口</source>
        <translation>Error: no valid serial port chosen</translation>
    </message>
    <message>
        <source>串口连接已断开</source>
        <translation>Serial connection closed</translation>
    </message>
    <message>
        <source>正在连接串口: %1 @%2</source>
        <translation>Connecting serial port: %1 @%2</translation>
    </message>
    <message>
        <source>串口连接成功</source>
        <translation>Serial connected</translation>
    </message>
    <message>
        <source>串口连接失败</source>
        <translation>Serial connection failed</translation>
    </message>
    <message>
        <source>RTSP URL</source>
        <translation>RTSP URL</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>TCP IP</source>
        <translation>TCP IP</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>断开</source>
        <translation>DISC</translation>
    </message>
    <message>
        <source>连接</source>
        <translation>Conn</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
</context>
<context>
    <name>DrawerJoystickPage</name>
    <message>
        <source>未指定</source>
        <translation>NULL</translation>
    </message>
    <message>
        <source>偏航角</source>
        <translation>Yaw</translation>
    </message>
    <message>
        <source>俯仰角</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>变倍</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>聚焦</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>拍照</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>录像开始/停止</source>
        <translation>Record start/stop</translation>
    </message>
    <message>
        <source>一键回中</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>一键向下</source>
        <translation>One-key down</translation>
    </message>
    <message>
        <source>指点跟踪开/关</source>
        <translation>Point track on/off</translation>
    </message>
    <message>
        <source>停止跟踪</source>
        <translation>Stop tracking</translation>
    </message>
    <message>
        <source>变倍+（按住）</source>
        <translation>Zoom in (hold)</translation>
    </message>
    <message>
        <source>变倍-（按住）</source>
        <translation>Zoom out (hold)</translation>
    </message>
    <message>
        <source>近焦（按住）</source>
        <translation>Focus near (hold)</translation>
    </message>
    <message>
        <source>远焦（按住）</source>
        <translation>Focus far (hold)</translation>
    </message>
    <message>
        <source>画中画切换</source>
        <translation>Next PiP layout</translation>
    </message>
    <message>
        <source>下一伪彩</source>
        <translation>Next palette</translation>
    </message>
    <message>
        <source>模式切换</source>
        <translation>Next mode</translation>
    </message>
    <message>
        <source>速度+</source>
        <translation>Speed up</translation>
    </message>
    <message>
        <source>速度-</source>
        <translation>Speed down</translation>
    </message>
    <message>
        <source>未检测到手柄</source>
        <translation>No gamepad</translation>
    </message>
    <message>
        <source>原始</source>
        <translation>Raw</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Shaped</translation>
    </message>
    <message>
        <source>%1反向</source>
        <translation>%1 Opp</translation>
    </message>
    <message>
        <source>死区</source>
        <translation>Dead zone</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Expo</translation>
    </message>
    <message>
        <source>按键%1</source>
        <translation>Button%1</translation>
    </message>
</context>
<context>
    <name>DrawerKvnSection</name>
    <message>
        <source>请输入或选择正确的IP地址，网关，码率，分辨率和编码方式</source>
        <translation>Please input or choose correct IP,GateWay,BitRate,Resolution and EncodeType</translation>
    </message>
    <message>
        <source>重启后生效</source>
        <translation>Requires a restart to take effect.</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>网关</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>码率</source>
        <translation>Rate</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>编码方式</source>
        <translation>Encode</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
</context>
<context>
    <name>DrawerPositioningPage</name>
    <message>
        <source>纬度</source>
        <translation>Latitude</translation>
    </message>
    <message>
        <source>经度</source>
        <translation>Longitude</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>目标目中</source>
        <translation>Target Center</translation>
    </message>
    <message>
        <source>飞机居中</source>
        <translation>Plane Center</translation>
    </message>
    <message>
        <source>放大级别</source>
        <translation>ZoomLevel</translation>
    </message>
    <message>
        <source>距离</source>
        <translation>Distance</translation>
    </message>
</context>
<context>
    <name>DrawerSbusPage</name>
    <message>
        <source>俯仰控制</source>
        <translation>Pitch Control</translation>
    </message>
    <message>
        <source>航向控制</source>
        <translation>Yaw Control</translation>
    </message>
    <message>
        <source>可见光变倍</source>
        <translation>Visible Zoom</translation>
    </message>
    <message>
        <source>手动聚焦</source>
        <translation>Manual Focus</translation>
    </message>
    <message>
        <source>一键向下</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>一键回中</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>拍照/录像</source>
        <translation>Photo/Record</translation>
    </message>
    <message>
        <source>目标检测、跟踪</source>
        <translation>Detect/Track</translation>
    </message>
    <message>
        <source>画中画、伪彩切换</source>
        <translation>PIP/IRColor</translation>
    </message>
    <message>
        <source>热成像电子变倍</source>
        <translation>IR Zoom</translation>
    </message>
    <message>
        <source>激光测距</source>
        <translation>LRF</translation>
    </message>
    <message>
        <source>激光补光灯</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>OSD开关</source>
        <translation>OSD Control</translation>
    </message>
    <message>
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Set</translation>
    </message>
</context>
<context>
    <name>DrawerSettingsPage</name>
    <message>
        <source>错误: 没有选择热成像倍数</source>
        <translation>Error: no thermal zoom chosen</translation>
    </message>
    <message>
        <source>指点跟踪</source>
        <translation>PointTrack</translation>
    </message>
    <message>
        <source>手动对焦</source>
        <translation>ManualFocus</translation>
    </message>
    <message>
        <source>OSD</source>
        <translation>OSD</translation>
    </message>
    <message>
        <source>目标检测</source>
        <translation>Detection</translation>
    </message>
    <message>
        <source>跟踪自动变倍</source>
        <translation>TrackAutoZoom</translation>
    </message>
    <message>
        <source>连续测距</source>
        <translation>ContinuousLRF</translation>
    </message>
    <message>
        <source>机芯除雾</source>
        <translation>Defog</translation>
    </message>
    <message>
        <source>电子变倍</source>
        <translation>ElectronicZoom</translation>
    </message>
    <message>
        <source>激光补光灯</source>
        <translation>Fill Light</translation>
    </message>
    <message>
        <source>跟踪框尺寸</source>
        <translation>Track Frame Size</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>可见光变倍至</source>
        <translation>VisibleZoom</translation>
    </message>
    <message>
        <source>热成像变倍至</source>
        <translation>ThermalZoom</translation>
    </message>
    <message>
        <source>画面状态</source>
        <translation>Stream health</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdatePage</name>
    <message>
        <source>无可用端口</source>
        <translation>No serial port</translation>
    </message>
    <message>
        <source>升级</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>升级文件</source>
        <translation>File Name</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>COM</source>
        <translation>COM</translation>
    </message>
    <message>
        <source>波特率</source>
        <translation>Baud</translation>
    </message>
    <message>
        <source>选择文件</source>
        <translation>Select File</translation>
    </message>
    <message>
        <source>上级目录</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>InterfaceLanguage</name>
    <message>
        <source>中文</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>手柄已连接: %1</source>
        <translation>Gamepad connected: %1</translation>
    </message>
    <message>
        <source>手柄已断开</source>
        <translation>Gamepad disconnected</translation>
    </message>
    <message>
        <source>TAVIKControl</source>
        <translation>TAVIKControl</translation>
    </message>
    <message>
        <source>吊舱连接已断开</source>
        <translation>Pod link lost</translation>
    </message>
    <message>
        <source>URL已更新，重新连接中...</source>
        <translation>URL updated, reconnecting...</translation>
    </message>
    <message>
        <source>URL已更新</source>
        <translation>URL updated</translation>
    </message>
    <message>
        <source>错误: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>连接丢失，重连中...</source>
        <translation>Connection lost, reconnecting...</translation>
    </message>
    <message>
        <source>连接恢复</source>
        <translation>Connection restored</translation>
    </message>
    <message>
        <source>状态: %1</source>
        <translation>Status: %1</translation>
    </message>
</context>
<context>
    <name>TelemetryBox</name>
    <message>
        <source>Yaw:</source>
        <translation>Yaw:</translation>
    </message>
    <message>
        <source>Pitch:</source>
        <translation>Pitch:</translation>
    </message>
    <message>
        <source>Roll:</source>
        <translation>Roll:</translation>
    </message>
    <message>
        <source>Lat:</source>
        <translation>Lat:</translation>
    </message>
    <message>
        <source>Lon:</source>
        <translation>Lon:</translation>
    </message>
    <message>
        <source>Alt:</source>
        <translation>Alt:</translation>
    </message>
</context>
<context>
    <name>ToolStrip</name>
    <message>
        <source>拍照功能已触发</source>
        <translation>Photo taken</translation>
    </message>
    <message>
        <source>开始录像</source>
        <translation>Recording started</translation>
    </message>
    <message>
        <source>停止录像</source>
        <translation>Recording stopped</translation>
    </message>
    <message>
        <source>可见光嵌入热成像</source>
        <translation>Visible in thermal</translation>
    </message>
    <message>
        <source>热成像嵌入可见光</source>
        <translation>Thermal in visible</translation>
    </message>
    <message>
        <source>可见光</source>
        <translation>Visible</translation>
    </message>
    <message>
        <source>热成像</source>
        <translation>Thermal</translation>
    </message>
    <message>
        <source>白热</source>
        <translation>White hot</translation>
    </message>
    <message>
        <source>黑热</source>
        <translation>Black hot</translation>
    </message>
    <message>
        <source>彩热</source>
        <translation>Iron red</translation>
    </message>
    <message>
        <source>一键回中</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>一键向下</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>航向跟随模式</source>
        <translation>Yaw follow mode</translation>
    </message>
    <message>
        <source>航向锁定模式</source>
        <translation>Yaw lock mode</translation>
    </message>
    <message>
        <source>FPV模式</source>
        <translation>FPV mode</translation>
    </message>
    <message>
        <source>开始本地录像</source>
        <translation>Local recording started</translation>
    </message>
    <message>
        <source>停止本地录像</source>
        <translation>Local recording stopped</translation>
    </message>
    <message>
        <source>没有可保存的画面</source>
        <translation>No picture to save</translation>
    </message>
    <message>
        <source>本地快照已保存: %1</source>
        <translation>Local snapshot saved: %1</translation>
    </message>
    <message>
        <source>本地快照失败：%1</source>
        <translation>Local snapshot failed: %1</translation>
    </message>
    <message>
        <source>本地录像已停止：%1</source>
        <translation>Local recording stopped: %1</translation>
    </message>
</context>
<context>
    <name>FrozenWarning</name>
    <message>
        <source>画面已冻结 %1 秒</source>
        <translation>Video frozen %1 s</translation>
    </message>
</context>
<context>
    <name>LocalRecordMark</name>
    <message>
        <source>本地录像</source>
        <translation>Local record</translation>
    </message>
    <message>
        <source>本地录像已停止：%1</source>
        <translation>Local recording stopped: %1</translation>
    </message>
</context>
<context>
    <name>LocalStripButton</name>
    <message>
        <source>本地</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>本地录像</source>
        <translation>Local record</translation>
    </message>
    <message>
        <source>本地拍照</source>
        <translation>Local snapshot</translation>
    </message>
</context>
<context>
    <name>RecordRules</name>
    <message>
        <source>磁盘已满</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>文件超出大小限制</source>
        <translation>file size limit reached</translation>
    </message>
    <message>
        <source>文件夹无法写入</source>
        <translation>folder cannot be written</translation>
    </message>
    <message>
        <source>写入失败</source>
        <translation>write failed</translation>
    </message>
</context>
<context>
    <name>StreamHealthOverlay</name>
    <message>
        <source>接收 %1 帧/秒  显示 %2 帧/秒</source>
        <translation>Received %1 fps  Shown %2 fps</translation>
    </message>
    <message>
        <source>码率 %1 kbit/s  解码 %2 ms</source>
        <translation>Bit rate %1 kbit/s  Decode %2 ms</translation>
    </message>
    <message>
        <source>%1×%2 %3  画面 %4 ms 前</source>
        <translation>%1×%2 %3  Picture %4 ms old</translation>
    </message>
</context>
<context>
    <name>VideoRenderer</name>
    <message>
        <source>重连失败，已达最大重试次数，%1秒后再试...</source>
        <translation>Reconnecting failed after the maximum attempts, trying again in %1 s...</translation>
    </message>
    <message>
        <source>重连中... (每%1秒一次)</source>
        <translation>Reconnecting... (every %1 s)</translation>
    </message>
</context>
</TS>
