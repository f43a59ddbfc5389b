<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CMain</name>
    <message>
        <source>未连接，无法发送数据</source>
        <translation>Not connected, nothing sent</translation>
    </message>
    <message>
        <source>SBUS数据不足24个，未发送</source>
        <translation>Fewer than 24 SBUS values, nothing sent</translation>
    </message>
    <message>
        <source>KVN数据不足11个，未发送</source>
        <translation>Fewer than 11 KVN values, nothing sent</translation>
    </message>
</context>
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
    <message>
        <source>连接中…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>等待吊舱应答</source>
        <translation>Waiting for pod</translation>
    </message>
    <message>
        <source>吊舱无响应</source>
        <translation>Pod not responding</translation>
    </message>
    <message>
        <source>连接已断开</source>
        <translation>Link lost</translation>
    </message>
    <message>
        <source>连接已断开，%1 重连</source>
        <translation>Link lost, retry at %1</translation>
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
    <message>
        <source>云台将重启：重启期间画面与控制中断，吊舱暂不应答。确定重启？</source>
        <translation>The gimbal will restart: picture and control stop meanwhile and the pod does not answer. Restart it?</translation>
    </message>
</context>
<context>
    <name>DrawerDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>Confirm</translation>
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
    <message>
        <source>连接中…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <source>已取消 TCP 连接</source>
        <translation>TCP connect cancelled</translation>
    </message>
    <message>
        <source>已取消串口连接</source>
        <translation>Serial connect cancelled</translation>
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
    <message>
        <source>视频编码器将改用新的网络设置 (IP %1)，重启后生效；之后须用新地址连接。确定？</source>
        <translation>The video encoder takes the new network settings (IP %1) after a restart; connect to the new address then. Apply them?</translation>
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
    <message>
        <source>十字准星</source>
        <translation>Crosshair</translation>
    </message>
</context>
<context>
    <name>FFmpegPlayer</name>
    <message>
        <source>播放器未初始化</source>
        <translation>Player not initialised</translation>
    </message>
    <message>
        <source>无法打开UDP流: %1</source>
        <translation>Cannot open the UDP stream: %1</translation>
    </message>
    <message>
        <source>无法打开视频流: %1</source>
        <translation>Cannot open the video stream: %1</translation>
    </message>
    <message>
        <source>无法分配格式上下文</source>
        <translation>Cannot allocate the format context</translation>
    </message>
    <message>
        <source>无法获取流信息</source>
        <translation>Cannot read the stream information</translation>
    </message>
    <message>
        <source>未找到视频流</source>
        <translation>No video stream found</translation>
    </message>
    <message>
        <source>不支持的解码器</source>
        <translation>Unsupported decoder</translation>
    </message>
    <message>
        <source>无法创建解码器上下文</source>
        <translation>Cannot create the decoder context</translation>
    </message>
    <message>
        <source>无法复制编解码器参数</source>
        <translation>Cannot copy the codec parameters</translation>
    </message>
    <message>
        <source>无法打开解码器: %1</source>
        <translation>Cannot open the decoder: %1</translation>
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
    <message>
        <source>升级将关闭与吊舱的连接，升级结束后自动重新连接。确定升级？</source>
        <translation>The update closes the connection to the pod; it reconnects when the update ends. Update now?</translation>
    </message>
    <message>
        <source>升级完成</source>
        <translation>Update complete</translation>
    </message>
    <message>
        <source>服务器</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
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
    <name>InterfaceLanguage</name>
    <message>
        <source>中文</source>
        <translation>English</translation>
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
    <name>NetPacketCutter</name>
    <message>
        <source>报文头无效: %1</source>
        <translation>Invalid packet header: %1</translation>
    </message>
    <message>
        <source>报文长度无效: %1</source>
        <translation>Invalid packet length: %1</translation>
    </message>
</context>
<context>
    <name>OnlineRelay</name>
    <message>
        <source>错误：未设置升级服务器地址 (device_config.ini [Update] serverAddress)</source>
        <translation>Error: no upgrade server address set (device_config.ini [Update] serverAddress)</translation>
    </message>
    <message>
        <source>无法打开串口 %1: %2</source>
        <translation>Cannot open serial port %1: %2</translation>
    </message>
    <message>
        <source>串口已断开: %1</source>
        <translation>Serial port disconnected: %1</translation>
    </message>
    <message>
        <source>串口错误: %1</source>
        <translation>Serial port error: %1</translation>
    </message>
</context>
<context>
    <name>OnlineRelayMachine</name>
    <message>
        <source>串口 %1 已打开</source>
        <translation>Serial port %1 open</translation>
    </message>
    <message>
        <source>服务器连接中断，未收到完整应答</source>
        <translation>Server connection lost before a whole answer arrived</translation>
    </message>
    <message>
        <source>报文错误: %1</source>
        <translation>Bad packet: %1</translation>
    </message>
    <message>
        <source>串口 %1 无法向服务器发送UID</source>
        <translation>Serial port %1: cannot send the UID to the server</translation>
    </message>
    <message>
        <source>服务器应答超时</source>
        <translation>The server did not answer in time</translation>
    </message>
    <message>
        <source>应答超时</source>
        <translation>No answer in time</translation>
    </message>
    <message>
        <source>串口 %1 发送Bootloader启动报文</source>
        <translation>Serial port %1: sending the bootloader start packet</translation>
    </message>
    <message>
        <source>串口 %1 下位机拒绝报文</source>
        <translation>Serial port %1: the device refused the packet</translation>
    </message>
    <message>
        <source>串口 %1 发送固件 %2-%3</source>
        <translation>Serial port %1: sending firmware %2-%3</translation>
    </message>
    <message>
        <source>串口 %1 重发Bootloader启动报文</source>
        <translation>Serial port %1: sending the bootloader start packet again</translation>
    </message>
    <message>
        <source>串口 %1 重新设定下位机请求延迟 %2</source>
        <translation>Serial port %1: setting the device&apos;s request delay %2 again</translation>
    </message>
    <message>
        <source>串口 %1 重新发送UUID</source>
        <translation>Serial port %1: sending the UUID again</translation>
    </message>
    <message>
        <source>串口 %1 重新发送签名</source>
        <translation>Serial port %1: sending the signature again</translation>
    </message>
    <message>
        <source>串口 %1 重新发送固件 %2-%3</source>
        <translation>Serial port %1: sending firmware %2-%3 again</translation>
    </message>
    <message>
        <source>串口 %1 等待服务器应答</source>
        <translation>Serial port %1: waiting for the server</translation>
    </message>
    <message>
        <source>串口 %1 发送UUID</source>
        <translation>Serial port %1: sending the UUID</translation>
    </message>
    <message>
        <source>串口 %1 发送签名</source>
        <translation>Serial port %1: sending the signature</translation>
    </message>
    <message>
        <source>串口 %1 收到下位机UID %2, UID长度错误</source>
        <translation>Serial port %1: device UID %2 has the wrong length</translation>
    </message>
    <message>
        <source>串口 %1 收到下位机UID %2, 客户端未连接</source>
        <translation>Serial port %1: device UID %2 received, the server is not connected</translation>
    </message>
    <message>
        <source>串口 %1 收到下位机UID %2</source>
        <translation>Serial port %1: device UID %2 received</translation>
    </message>
    <message>
        <source>串口 %1 设定下位机请求延迟 %2</source>
        <translation>Serial port %1: setting the device&apos;s request delay %2</translation>
    </message>
    <message>
        <source>报文错误: 收到错误数据长度: %1</source>
        <translation>Bad packet: wrong data length %1</translation>
    </message>
    <message>
        <source>报文错误: 收到错误应答</source>
        <translation>Bad packet: wrong answer</translation>
    </message>
    <message>
        <source>报文错误: 收到错误应答码: %1</source>
        <translation>Bad packet: answer code %1</translation>
    </message>
    <message>
        <source>报文错误: 固件为空</source>
        <translation>Bad packet: the firmware is empty</translation>
    </message>
    <message>
        <source>固件过大: %1 字节, 超过 %2 块</source>
        <translation>Firmware too large: %1 bytes, more than %2 blocks</translation>
    </message>
    <message>
        <source>串口 %1 客户端收到服务器应答</source>
        <translation>Serial port %1: the server answered</translation>
    </message>
</context>
<context>
    <name>OnlineUpdateControl</name>
    <message>
        <source>错误：未找到目标设备，请检查设备是否连接</source>
        <translation>Error: no target device found, check that it is connected</translation>
    </message>
    <message>
        <source>使用端口:%1</source>
        <translation>Using port: %1</translation>
    </message>
</context>
<context>
    <name>PictureCrosshair</name>
    <message>
        <source>指点跟踪：点击即跟踪</source>
        <translation>Point tracking: a click tracks</translation>
    </message>
</context>
<context>
    <name>PodStateBar</name>
    <message>
        <source>跟随</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>锁定</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>下视</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>测距 %1 m</source>
        <translation>Range %1 m</translation>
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
    <name>SerialCommunication</name>
    <message>
        <source>串口打开超时</source>
        <translation>Serial port open timed out</translation>
    </message>
    <message>
        <source>串口已被占用</source>
        <translation>Serial port is in use</translation>
    </message>
    <message>
        <source>串口未连接，无法发送数据</source>
        <translation>Serial port not connected, nothing sent</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>串口已断开 / Serial port disconnected (%1)</source>
        <translation>Serial port disconnected (%1)</translation>
    </message>
    <message>
        <source>串口连接丢失: </source>
        <translation>Serial link lost: </translation>
    </message>
</context>
<context>
    <name>SerialPortCommunicator</name>
    <message>
        <source>设备已断开</source>
        <translation>Device disconnected</translation>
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
    <name>TCPCommunication</name>
    <message>
        <source>TCP未连接</source>
        <translation>TCP not connected</translation>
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
    <message>
        <source>%1 秒前</source>
        <translation>%1 s ago</translation>
    </message>
    <message>
        <source>无遥测</source>
        <translation>no telemetry</translation>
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
    <name>StreamAddress</name>
    <message>
        <source>未填写视频地址</source>
        <translation>No video address</translation>
    </message>
    <message>
        <source>视频地址超过%1个字符</source>
        <translation>Video address longer than %1 characters</translation>
    </message>
    <message>
        <source>视频地址含有空白或控制字符</source>
        <translation>Video address contains blanks or control characters</translation>
    </message>
    <message>
        <source>视频地址不是有效的URL</source>
        <translation>Video address is not a valid URL</translation>
    </message>
    <message>
        <source>视频地址必须以 rtsp:// 或 udp:// 开头</source>
        <translation>Video address must start with rtsp:// or udp://</translation>
    </message>
    <message>
        <source>视频地址缺少主机</source>
        <translation>Video address has no host</translation>
    </message>
    <message>
        <source>视频地址的端口须在1到65535之间</source>
        <translation>Video address needs a port from 1 to 65535</translation>
    </message>
</context>
<context>
    <name>UpdateText</name>
    <message>
        <source>传输成功完成！</source>
        <translation>Transfer complete successfully!</translation>
    </message>
    <message>
        <source>传输正在进行中</source>
        <translation>Transfer already in progress</translation>
    </message>
    <message>
        <source>请先选择固件文件！</source>
        <translation>Please select firmware file first!</translation>
    </message>
    <message>
        <source>未配置引导程序握手应答：请在 device_config.ini 的 [Update] 组中设置 handshakeAnswer</source>
        <translation>No bootloader handshake answer configured: set handshakeAnswer in group [Update] of device_config.ini</translation>
    </message>
    <message>
        <source>无法打开串口！%1: %2</source>
        <translation>Failed to open serial port! %1: %2</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>串口已断开: %1</source>
        <translation>Serial port disconnected: %1</translation>
    </message>
    <message>
        <source>超时：等待 &apos;NEWBOOT&apos;</source>
        <translation>Timeout: waiting for &apos;NEWBOOT&apos;</translation>
    </message>
    <message>
        <source>超时：等待握手应答</source>
        <translation>Timeout: waiting for the handshake reply</translation>
    </message>
    <message>
        <source>超时：发送 &apos;put&apos; 后等待 &apos;C&apos;</source>
        <translation>Timeout: waiting for &apos;C&apos; after &apos;put&apos;</translation>
    </message>
    <message>
        <source>超时：文件头之后等待 &apos;C&apos;</source>
        <translation>Timeout: waiting for &apos;C&apos; after the header</translation>
    </message>
    <message>
        <source>超时：等待 &apos;NAK&apos;</source>
        <translation>Timeout: waiting for &apos;NAK&apos;</translation>
    </message>
    <message>
        <source>超时：等待 &apos;ACK&apos;</source>
        <translation>Timeout: waiting for &apos;ACK&apos;</translation>
    </message>
    <message>
        <source>超时：等待 &apos;C&apos;</source>
        <translation>Timeout: waiting for &apos;C&apos;</translation>
    </message>
    <message>
        <source>超时：等待第二个 &apos;ACK&apos;</source>
        <translation>Timeout: waiting for second &apos;ACK&apos;</translation>
    </message>
    <message>
        <source>超时：等待 &apos;success&apos;</source>
        <translation>Timeout: waiting for &apos;success&apos;</translation>
    </message>
    <message>
        <source>已达重试次数上限</source>
        <translation>Retry limit reached</translation>
    </message>
    <message>
        <source>意外应答: %1</source>
        <translation>Unexpected response: %1</translation>
    </message>
    <message>
        <source>文件为空</source>
        <translation>File is empty</translation>
    </message>
    <message>
        <source>文件过大（%1 字节，最多 %2）</source>
        <translation>File is too large (%1 bytes, at most %2)</translation>
    </message>
    <message>
        <source>文件过大（超过 %1 字节）</source>
        <translation>File is too large (more than %1 bytes)</translation>
    </message>
    <message>
        <source>文件名与大小超出 YModem 文件头: %1</source>
        <translation>File name and size do not fit the YModem header: %1</translation>
    </message>
    <message>
        <source>无法打开固件文件 %1: %2</source>
        <translation>Cannot open firmware file %1: %2</translation>
    </message>
    <message>
        <source>无法读取固件文件 %1: %2</source>
        <translation>Cannot read firmware file %1: %2</translation>
    </message>
    <message>
        <source>不是普通文件（目录）: %1</source>
        <translation>Not a regular file (a directory): %1</translation>
    </message>
    <message>
        <source>不是普通文件（管道）: %1</source>
        <translation>Not a regular file (a FIFO): %1</translation>
    </message>
    <message>
        <source>不是普通文件（设备）: %1</source>
        <translation>Not a regular file (a device): %1</translation>
    </message>
    <message>
        <source>不是普通文件（套接字）: %1</source>
        <translation>Not a regular file (a socket): %1</translation>
    </message>
    <message>
        <source>不是普通文件: %1</source>
        <translation>Not a regular file (not a regular file): %1</translation>
    </message>
    <message>
        <source>传输中止: %1</source>
        <translation>Transfer Abort: %1</translation>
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
    <message>
        <source>播放中</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>重试 %1/%2</source>
        <translation>Retry %1/%2</translation>
    </message>
    <message>
        <source>错误: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>已停止</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>错误: 未设置视频源</source>
        <translation>Error: no video source</translation>
    </message>
    <message>
        <source>未设置视频源</source>
        <translation>No video source</translation>
    </message>
    <message>
        <source>错误: 播放器未初始化</source>
        <translation>Error: player not initialised</translation>
    </message>
    <message>
        <source>正在连接...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>连接失败</source>
        <translation>Connection failed</translation>
    </message>
    <message>
        <source>连接失败，%1秒后重试...</source>
        <translation>Connection failed, retrying in %1 s...</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>连接中断</source>
        <translation>Connection interrupted</translation>
    </message>
    <message>
        <source>连接中断，%1秒后重连...</source>
        <translation>Connection interrupted, reconnecting in %1 s...</translation>
    </message>
    <message>
        <source>重连中... (%1/%2)</source>
        <translation>Reconnecting... (%1/%2)</translation>
    </message>
    <message>
        <source>重连成功</source>
        <translation>Reconnected</translation>
    </message>
    <message>
        <source>重连失败，已达最大重试次数</source>
        <translation>Reconnecting failed, maximum attempts reached</translation>
    </message>
    <message>
        <source>重连失败，%1秒后重试... (%2/%3)</source>
        <translation>Reconnecting failed, retrying in %1 s... (%2/%3)</translation>
    </message>
</context>
</TS>
