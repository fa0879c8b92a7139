<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Vorquell::AboutBox</name>
    <message>
        <source>关于 %1</source>
        <translation>About %1</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>%1 母卡写卡程序，版本 %2</source>
        <translation>%1 master-card writer, version %2</translation>
    </message>
    <message>
        <source>许可证：GNU 通用公共许可证第 3 版或更新版本（GPL-3.0-or-later）。本程序是自由软件，不提供任何担保。</source>
        <translation>Licence: GNU General Public License, version 3 or later (GPL-3.0-or-later). This program is free software and comes with no warranty.</translation>
    </message>
    <message>
        <source>通信日志：%1</source>
        <translation>Exchange log: %1</translation>
    </message>
    <message>
        <source>通信日志：未开启（建立文件 %1 后重新启动即开启，日志写入 %2）</source>
        <translation>Exchange log: off (create the file %1 and start again to turn it on; it is written to %2)</translation>
    </message>
    <message>
        <source>用户设置：%1</source>
        <translation>User settings: %1</translation>
    </message>
    <message>
        <source>发卡记录：未使用（Ctrl+I 选择文件）</source>
        <translation>Issuance record: none (Ctrl+I chooses a file)</translation>
    </message>
    <message>
        <source>发卡记录：%1</source>
        <translation>Issuance record: %1</translation>
    </message>
</context>
<context>
    <name>Vorquell::ExchangeLog</name>
    <message>
        <source>无法写入日志文件 &quot;%1&quot;：%2</source>
        <translation>Cannot write the log file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>这是一个符号链接</source>
        <translation>it is a symbolic link</translation>
    </message>
    <message>
        <source>这是一个目录</source>
        <translation>it is a directory</translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation>it is not a regular file</translation>
    </message>
</context>
<context>
    <name>Vorquell::IssuedRecordDialog</name>
    <message>
        <source>选择发卡记录文件</source>
        <translation>Choose the issuance record file</translation>
    </message>
    <message>
        <source>发卡记录 (*.csv);;所有文件 (*)</source>
        <translation>Issuance records (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>（不记录）</source>
        <translation>(no record kept)</translation>
    </message>
    <message>
        <source>无法读取：%1</source>
        <translation>Cannot be read: %1</translation>
    </message>
    <message>
        <source>0（文件将在第一张卡时创建）</source>
        <translation>0 (the file is made with the first card)</translation>
    </message>
    <message>
        <source>发卡记录</source>
        <translation>Issuance record</translation>
    </message>
    <message>
        <source>记录文件(&amp;F)：</source>
        <translation>Record &amp;file:</translation>
    </message>
    <message>
        <source>已记录行数：</source>
        <translation>Rows recorded:</translation>
    </message>
    <message>
        <source>最后一张卡：</source>
        <translation>Last card:</translation>
    </message>
    <message>
        <source>记录文件：</source>
        <translation>Record file:</translation>
    </message>
    <message>
        <source>选择文件(&amp;C)…</source>
        <translation>&amp;Choose file…</translation>
    </message>
    <message>
        <source>停止记录(&amp;S)</source>
        <translation>&amp;Stop recording</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>第 %1 行，%2，%3（该次运行的第 %4 张）</source>
        <translation>row %1, %2, %3 (card %4 of its run)</translation>
    </message>
    <message>
        <source>已写入</source>
        <translation>written</translation>
    </message>
    <message>
        <source>写入失败</source>
        <translation>write failed</translation>
    </message>
    <message>
        <source>结果未知</source>
        <translation>result unknown</translation>
    </message>
    <message>
        <source>读写器未应答</source>
        <translation>writer did not answer</translation>
    </message>
    <message>
        <source>无起始字节</source>
        <translation>no start byte</translation>
    </message>
    <message>
        <source>无写卡结果</source>
        <translation>no write result</translation>
    </message>
    <message>
        <source>串口断开</source>
        <translation>port lost</translation>
    </message>
    <message>
        <source>程序中断</source>
        <translation>program interrupted</translation>
    </message>
    <message>
        <source>未采用“%1”：%2。发卡记录保持原样。</source>
        <translation>Not taken: “%1”: %2. The issuance record stays as it was.</translation>
    </message>
</context>
<context>
    <name>Vorquell::MessageBoxes</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>Vorquell::NameOnlyIconProvider</name>
    <message>
        <source>文件夹</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>特殊文件</source>
        <translation>Special file</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>%1 文件</source>
        <translation>%1 file</translation>
    </message>
</context>
<context>
    <name>Vorquell::PortDiagnosis</name>
    <message>
        <source>自动搜索 COM1–COM12 没有找到读卡器：</source>
        <translation>The search of COM1–COM12 found no card writer: </translation>
    </message>
    <message>
        <source>没有可用的串口。请插好串口设备，或在程序目录 %1 下把设备链接为端口：ln -s /dev/serial/by-id/&lt;设备名&gt; %1COM1</source>
        <translation>There is no serial port. Plug in the serial adapter, or link the device as a port in the program folder %1: ln -s /dev/serial/by-id/&lt;device&gt; %1COM1</translation>
    </message>
    <message>
        <source>&lt;设备名&gt;</source>
        <translation>&lt;device&gt;</translation>
    </message>
    <message>
        <source>没有可用的串口。请插好串口设备，或在你的配置目录 %1 下把设备链接为端口：%2</source>
        <translation>There is no serial port. Plug in the serial adapter, or link the device as a port in your configuration folder %1: %2</translation>
    </message>
    <message>
        <source>没有 COM%1：没有 COM%1 条目，系统也没有第 %1 个串口。请插好串口设备，或在你的配置目录 %2 下把设备链接为该端口：%3</source>
        <translation>There is no COM%1: there is no COM%1 entry, and the system has no serial port number %1. Plug in the serial adapter, or link the device as this port in your configuration folder %2: %3</translation>
    </message>
    <message>
        <source>COM%1 条目 %2 指向的 %3 不存在：设备没有插好，或链接指错了。请插好设备，或在你的配置目录 %4 下建立自己的 COM%1 条目（它优先于 %2）：%5</source>
        <translation>The COM%1 entry %2 points to %3, which does not exist: the device is not plugged in, or the link is wrong. Plug in the device, or make your own COM%1 entry in your configuration folder %4 (it comes before %2): %5</translation>
    </message>
    <message>
        <source>%1是%2，不是串口设备。请在你的配置目录 %3 下把串口设备链接为 COM%4（它优先于其他位置的条目）：%5</source>
        <translation>%1 is %2, not a serial device. Link the serial device as COM%4 in your configuration folder %3 (it comes before entries elsewhere): %5</translation>
    </message>
    <message>
        <source>%1是%2，不是串口设备。请先删除 COM%3 条目，再把它建为指向串口设备的链接：%4</source>
        <translation>%1 is %2, not a serial device. Remove the COM%3 entry first, then make it a link to the serial device: %4</translation>
    </message>
    <message>
        <source>COM%1（%2）</source>
        <translation>COM%1 (%2)</translation>
    </message>
    <message>
        <source>%1（pid %2）</source>
        <translation>%1 (pid %2)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>ModemManager 会抢占新插入的串口：请执行 sudo systemctl stop ModemManager（长期不用：sudo systemctl disable --now ModemManager）。</source>
        <translation> ModemManager takes newly plugged-in serial ports: run sudo systemctl stop ModemManager (for good: sudo systemctl disable --now ModemManager).</translation>
    </message>
    <message>
        <source>brltty（盲文显示服务）会抢占 USB 串口：不用盲文显示器时请执行 sudo apt remove brltty，然后重新插拔设备。</source>
        <translation> brltty (the braille display service) takes USB serial ports: where no braille display is used, run sudo apt remove brltty, then unplug the adapter and plug it in again.</translation>
    </message>
    <message>
        <source>请先关闭占用它的程序，再打开端口。</source>
        <translation> Close the program that holds it, then open the port.</translation>
    </message>
    <message>
        <source>没有权限打开 %1：设备属组 %2，权限 %3。请执行 sudo usermod -aG %2 $USER，然后注销并重新登录（新的登录才生效）。</source>
        <translation>No permission to open %1: the device belongs to group %2, mode %3. Run sudo usermod -aG %2 $USER, then log out and in again (only a new login takes effect).</translation>
    </message>
    <message>
        <source>没有权限打开 %1：设备属主 %2、属组 %3，权限 %4，只有属主能读写，加入用户组也没有用。请让管理员放宽该设备的权限。</source>
        <translation>No permission to open %1: the device belongs to owner %2 and group %3, mode %4; only the owner may read and write it, so joining the group does not help. Ask an administrator to widen the device&apos;s permissions.</translation>
    </message>
    <message>
        <source>%1已被进程 %2锁定（锁文件 %3）。请先关闭该程序，再打开端口。</source>
        <translation>%1 is locked by process %2 (lock file %3). Close that program, then open the port.</translation>
    </message>
    <message>
        <source>%1正被进程 %2占用。</source>
        <translation>%1 is in use by process %2.</translation>
    </message>
    <message>
        <source>%1被占用（%2），但看不到占用它的进程。请关闭其他串口程序后重试。</source>
        <translation>%1 is busy (%2), but no process holding it can be seen. Close other serial-port programs and try again.</translation>
    </message>
    <message>
        <source>没有 COM%1：程序目录 %2 下没有 COM%1 条目，系统也没有第 %1 个串口。请插好串口设备，或把设备链接为该端口：ln -s /dev/serial/by-id/&lt;设备名&gt; %3</source>
        <translation>There is no COM%1: the program folder %2 has no COM%1 entry, and the system has no serial port number %1. Plug in the serial adapter, or link the device as this port: ln -s /dev/serial/by-id/&lt;device&gt; %3</translation>
    </message>
    <message>
        <source>COM%1 条目 %2 指向的 %3 不存在：设备没有插好，或链接指错了。请插好设备，或改正链接：ln -sfn /dev/serial/by-id/&lt;设备名&gt; %2</source>
        <translation>The COM%1 entry %2 points to %3, which does not exist: the device is not plugged in, or the link is wrong. Plug in the device, or correct the link: ln -sfn /dev/serial/by-id/&lt;device&gt; %2</translation>
    </message>
    <message>
        <source>%1不存在：设备已拔出或没有插好。请插好设备后重试。</source>
        <translation>%1 does not exist: the device was unplugged or is not plugged in properly. Plug it in and try again.</translation>
    </message>
    <message>
        <source>%1打开失败：%2。</source>
        <translation>%1 could not be opened: %2.</translation>
    </message>
    <message>
        <source>COM%1打开失败：%2。</source>
        <translation>COM%1 could not be opened: %2.</translation>
    </message>
    <message>
        <source> COM%1 指向的设备</source>
        <translation>the device that COM%1 points to</translation>
    </message>
    <message>
        <source>该设备</source>
        <translation>the device</translation>
    </message>
    <message>
        <source>%1不接受串口参数（%2）：它不像串口设备。请检查%3。</source>
        <translation>%1 does not take serial line settings (%2): it does not look like a serial device. Check %3.</translation>
    </message>
    <message>
        <source>没有应答</source>
        <translation>got no answer</translation>
    </message>
    <message>
        <source>应答了 %1 而不是 %2</source>
        <translation>got %1 instead of %2</translation>
    </message>
    <message>
        <source>%1已打开，但读卡器对握手 %2 %3。请检查读卡器的电源、接线（RS-485 A/B）和所选端口。</source>
        <translation>%1 is open, but the probe %2 %3. Check the card writer&apos;s power, its wiring (RS-485 A/B) and the chosen port.</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>一个文件夹</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>一个普通文件</source>
        <translation>a plain file</translation>
    </message>
    <message>
        <source>一个命名管道</source>
        <translation>a named pipe</translation>
    </message>
    <message>
        <source>一个套接字</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>一个块设备</source>
        <translation>a block device</translation>
    </message>
    <message>
        <source>一个特殊文件</source>
        <translation>a special file</translation>
    </message>
    <message>
        <source>%1是%2，不是串口设备。请把 COM%3 条目改为指向串口设备的链接：ln -sfn /dev/serial/by-id/&lt;设备名&gt; %4</source>
        <translation>%1 is %2, not a serial device. Point the COM%3 entry at the serial device: ln -sfn /dev/serial/by-id/&lt;device&gt; %4</translation>
    </message>
    <message>
        <source>%1是%2，不是串口设备。请给出串口设备的路径，例如 /dev/ttyUSB0。</source>
        <translation>%1 is %2, not a serial device. Give the path of the serial device, for example /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>%1的锁文件 %2 是已经结束的程序 %3 留下的，没有程序在用这个端口。请执行 rm %4，然后再打开端口。</source>
        <translation>The lock file %2 of %1 was left by %3, which has ended; no program is using the port. Run rm %4, then open the port.</translation>
    </message>
    <message>
        <source>%1的锁文件 %2 是已经结束的程序 %3 留下的，没有程序在用这个端口，但当前用户无权删除该锁文件。请执行 sudo rm %4，然后再打开端口。</source>
        <translation>The lock file %2 of %1 was left by %3, which has ended; no program is using the port, but this user may not remove the file. Run sudo rm %4, then open the port.</translation>
    </message>
    <message>
        <source>%1已打开，但在等待读卡器对握手 %2 的应答时线路断开了（设备已挂断或拔出）。请检查读卡器的连接和电源后重试。</source>
        <translation>%1 opened, but the line was lost while waiting for the reader to answer the handshake %2 (the device hung up or was unplugged). Check the reader&apos;s cable and power, then try again.</translation>
    </message>
    <message>
        <source>%1已打开，读卡器对握手 %2 应答了 %3，随后线路断开了（设备已挂断或拔出）。请检查读卡器的连接和电源后重试。</source>
        <translation>%1 opened and the reader answered the handshake %2 with %3, then the line was lost (the device hung up or was unplugged). Check the reader&apos;s cable and power, then try again.</translation>
    </message>
    <message>
        <source>请在设备管理器的“端口 (COM 和 LPT)”下查看读卡器的转换器是哪个 COM 号；那里没有它时，请安装转换器的驱动。</source>
        <translation> In Device Manager, under “Ports (COM &amp; LPT)”, look up the COM number of the reader&apos;s adapter; if it is not listed there, install the adapter&apos;s driver.</translation>
    </message>
    <message>
        <source>%1正被另一个程序占用（%2），Windows 不告诉是哪一个。请关闭占用它的程序（其他串口工具、读卡器厂家的软件）后重试。</source>
        <translation>%1 is in use by another program (%2); Windows does not tell which. Close the program that holds it (another serial tool, the reader maker&apos;s software), then try again.</translation>
    </message>
    <message>
        <source>没有 COM%1：系统没有这个串口。请插好串口设备。</source>
        <translation>There is no COM%1: the system has no such serial port. Plug in the serial device.</translation>
    </message>
    <message>
        <source>%1不存在：设备已拔出或没有插好，或它的 COM 号不是 %2。请插好设备。</source>
        <translation>%1 does not exist: the device is unplugged or not plugged in properly, or its COM number is not %2. Plug in the device.</translation>
    </message>
    <message>
        <source>%1不接受串口参数（%2）：它不像串口。请在设备管理器中检查它的驱动，必要时重新安装转换器的驱动。</source>
        <translation>%1 does not accept serial settings (%2): it does not behave as a serial port. Check its driver in Device Manager, and reinstall the adapter&apos;s driver if need be.</translation>
    </message>
    <message>
        <source>%1是%2，不是串口设备。请给出串口的名字，例如 COM3。</source>
        <translation>%1 is %2, not a serial device. Give the serial port&apos;s name, for example COM3.</translation>
    </message>
    <message>
        <source>没有可用的串口。请插好串口设备。</source>
        <translation>No serial port is available. Plug in the serial device.</translation>
    </message>
    <message>
        <source>%1是%2，不是串口设备。请把这个文件夹连同其中的文件改名为 %3 移到一边，再把 COM%4 建为指向串口设备的链接：%5</source>
        <translation>%1 is %2, not a serial device. Move the folder aside with the files in it, renamed %3, then make COM%4 a link to the serial device: %5</translation>
    </message>
    <message>
        <source>%1已打开，但进程 %2也打开着它，可能抢走读卡器的应答。</source>
        <translation>%1 is open, but process %2 has it open too and may take the writer&apos;s answers.</translation>
    </message>
</context>
<context>
    <name>Vorquell::PortDoctorDialog</name>
    <message>
        <source>不编号（内核控制台）</source>
        <translation>not numbered (kernel console)</translation>
    </message>
    <message>
        <source>无设备</source>
        <translation>no device</translation>
    </message>
    <message>
        <source>%1（不存在）</source>
        <translation>%1 (missing)</translation>
    </message>
    <message>
        <source>否（%1，不是串口）</source>
        <translation>no (%1, not a serial port)</translation>
    </message>
    <message>
        <source>是</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>no</translation>
    </message>
    <message>
        <source>未知（Windows 不告知谁占用端口）</source>
        <translation>not known (Windows does not tell who holds a port)</translation>
    </message>
    <message>
        <source>未知（看不到其他用户的进程）</source>
        <translation>unknown (other users&apos; processes are not visible)</translation>
    </message>
    <message>
        <source>无设备：%1 不存在</source>
        <translation>no device: %1 does not exist</translation>
    </message>
    <message>
        <source>端口诊断</source>
        <translation>Port diagnosis</translation>
    </message>
    <message>
        <source>刷新(&amp;R)</source>
        <translation>&amp;Refresh</translation>
    </message>
    <message>
        <source>复制为文本(&amp;C)</source>
        <translation>&amp;Copy as text</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>by-id 名称</source>
        <translation>by-id name</translation>
    </message>
    <message>
        <source>产品</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>可用</source>
        <translation>Usable</translation>
    </message>
    <message>
        <source>占用者</source>
        <translation>Held by</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>字符设备</source>
        <translation>character device</translation>
    </message>
    <message>
        <source>目录</source>
        <translation>directory</translation>
    </message>
    <message>
        <source>普通文件</source>
        <translation>regular file</translation>
    </message>
    <message>
        <source>块设备</source>
        <translation>block device</translation>
    </message>
    <message>
        <source>命名管道</source>
        <translation>named pipe</translation>
    </message>
    <message>
        <source>套接字</source>
        <translation>socket</translation>
    </message>
    <message>
        <source>其他文件</source>
        <translation>other file</translation>
    </message>
    <message>
        <source>残留锁文件 %1（%2(%3) 已结束）</source>
        <translation>stale lock file %1 (%2(%3) has ended)</translation>
    </message>
    <message>
        <source>否（控制台终端，不是串口）</source>
        <translation>no (console terminal, not a serial port)</translation>
    </message>
    <message>
        <source>%1 是系统的控制台终端，不接写卡器：请选 USB-RS485 适配器的端口（如 /dev/ttyUSB0）。</source>
        <translation>%1 is the system&apos;s console terminal, not the card writer&apos;s line: choose the port of the USB-RS485 adapter (such as /dev/ttyUSB0).</translation>
    </message>
    <message>
        <source>否（内核控制台在用）</source>
        <translation>no (the kernel console uses it)</translation>
    </message>
    <message>
        <source>内核把它的消息写到 %1，写卡器不能接在这里：请把写卡器接到另一个串口。</source>
        <translation>The kernel writes its messages to %1, so the card writer cannot be there: connect the writer to another serial port.</translation>
    </message>
</context>
<context>
    <name>Vorquell::ProfileDialogs</name>
    <message>
        <source>配置文件 (*.ini);;所有文件 (*)</source>
        <translation>Profiles (*.ini);;All files (*)</translation>
    </message>
    <message>
        <source>载入配置</source>
        <translation>Load profile</translation>
    </message>
    <message>
        <source>保存配置</source>
        <translation>Save profile</translation>
    </message>
    <message>
        <source>包含密钥和密码（文件仅本人可读写）</source>
        <translation>Include the card key and password (the file is kept readable by you only)</translation>
    </message>
    <message>
        <source>文件名太长：这里的文件系统最多允许 %1 字节，这个名字有 %2 字节（一个汉字占 3 字节）。请取短一些的名字。</source>
        <translation>File name too long: the file system here takes at most %1 bytes, and this name has %2 (a Chinese character takes 3). Choose a shorter name.</translation>
    </message>
    <message>
        <source>文件名太长：这里的文件系统最多允许 %1 个字符，这个名字有 %2 个。请取短一些的名字。</source>
        <translation>File name too long: the file system here takes at most %1 characters, and this name has %2. Choose a shorter name.</translation>
    </message>
</context>
<context>
    <name>Vorquell::ProfileWords</name>
    <message>
        <source>a NUL byte; this is not a text file</source>
        <translation>a NUL byte; this is not a text file</translation>
    </message>
    <message>
        <source>not UTF-8 text</source>
        <translation>not UTF-8 text</translation>
    </message>
    <message>
        <source>a group name without its closing &apos;]&apos;</source>
        <translation>a group name without its closing &apos;]&apos;</translation>
    </message>
    <message>
        <source>text after the group&apos;s closing &apos;]&apos;</source>
        <translation>text after the group&apos;s closing &apos;]&apos;</translation>
    </message>
    <message>
        <source>a group without a name</source>
        <translation>a group without a name</translation>
    </message>
    <message>
        <source>neither &quot;[group]&quot; nor &quot;key=value&quot;</source>
        <translation>neither &quot;[group]&quot; nor &quot;key=value&quot;</translation>
    </message>
    <message>
        <source>a value without a key</source>
        <translation>a value without a key</translation>
    </message>
    <message>
        <source>a key before any [group]</source>
        <translation>a key before any [group]</translation>
    </message>
    <message>
        <source>text after the closing quote</source>
        <translation>text after the closing quote</translation>
    </message>
    <message>
        <source>a backslash in quotes before neither &apos;&quot;&apos; nor &apos;\&apos;</source>
        <translation>a backslash in quotes before neither &apos;&quot;&apos; nor &apos;\&apos;</translation>
    </message>
    <message>
        <source>the closing quote is missing</source>
        <translation>the closing quote is missing</translation>
    </message>
    <message>
        <source>a width in</source>
        <translation>a width in</translation>
    </message>
    <message>
        <source>an interval in</source>
        <translation>an interval in</translation>
    </message>
    <message>
        <source>a sector in</source>
        <translation>a sector in</translation>
    </message>
    <message>
        <source>a block in</source>
        <translation>a block in</translation>
    </message>
    <message>
        <source>a byte offset in</source>
        <translation>a byte offset in</translation>
    </message>
    <message>
        <source>is a symbolic link; give the file itself</source>
        <translation>is a symbolic link; give the file itself</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>larger than %1 KB, too large for a profile</source>
        <translation>larger than %1 KB, too large for a profile</translation>
    </message>
    <message>
        <source>not a regular file (a file of the kernel&apos;s /proc or /sys), left unread</source>
        <translation>not a regular file (a file of the kernel&apos;s /proc or /sys), left unread</translation>
    </message>
    <message>
        <source>the value given</source>
        <translation>the value given</translation>
    </message>
    <message>
        <source>%1: holds [secrets] but belongs to user %2, not to you; use a copy of your own: %3</source>
        <translation>%1: holds [secrets] but belongs to user %2, not to you; use a copy of your own: %3</translation>
    </message>
    <message>
        <source>%1: holds [secrets] but its %2 lets others read or change it; make it owner-only: %3</source>
        <translation>%1: holds [secrets] but its %2 lets others read or change it; make it owner-only: %3</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>%1: line %2: [%3] %4: %5</source>
        <translation>%1: line %2: [%3] %4: %5</translation>
    </message>
    <message>
        <source>%1: line %2: unknown group; the groups are [profile], [output], [data], [protection] and [secrets]</source>
        <translation>%1: line %2: unknown group; the groups are [profile], [output], [data], [protection] and [secrets]</translation>
    </message>
    <message>
        <source>%1: [%2]: a secrets file holds only [secrets]</source>
        <translation>%1: [%2]: a secrets file holds only [secrets]</translation>
    </message>
    <message>
        <source>%1: [%2] line %3: </source>
        <translation>%1: [%2] line %3: </translation>
    </message>
    <message>
        <source>unknown key; [%1] knows %2</source>
        <translation>unknown key; [%1] knows %2</translation>
    </message>
    <message>
        <source>given twice, on lines %1 and %2</source>
        <translation>given twice, on lines %1 and %2</translation>
    </message>
    <message>
        <source>%1 is not one of %2</source>
        <translation>%1 is not one of %2</translation>
    </message>
    <message>
        <source>%1 is not %2 %3..%4</source>
        <translation>%1 is not %2 %3..%4</translation>
    </message>
    <message>
        <source>not %1 hex digits</source>
        <translation>not %1 hex digits</translation>
    </message>
    <message>
        <source>applies only with %1</source>
        <translation>applies only with %1</translation>
    </message>
    <message>
        <source>holds a control character</source>
        <translation>holds a control character</translation>
    </message>
    <message>
        <source>%1 is not a sector of an %2 card (0..%3)</source>
        <translation>%1 is not a sector of an %2 card (0..%3)</translation>
    </message>
    <message>
        <source>%1 is not a block of sector %2 (0..%3)</source>
        <translation>%1 is not a block of sector %2 (0..%3)</translation>
    </message>
    <message>
        <source>%1: [%2] %3: </source>
        <translation>%1: [%2] %3: </translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Vorquell::ReaderOutputPreview</name>
    <message>
        <source>读头输出预览</source>
        <translation>Reader output preview</translation>
    </message>
    <message>
        <source>低字节在前：先读到的字节是最低字节。这里按读头的常见约定计算，读头的固件可能不同。预览不向写卡器发送任何数据。</source>
        <translation>Low byte first: the first byte read is the least significant. The figures follow the common conventions of readers; a reader&apos;s firmware may differ. The preview sends nothing to the card writer.</translation>
    </message>
    <message>
        <source>低字节在前</source>
        <translation>Low byte first</translation>
    </message>
    <message>
        <source>高字节在前</source>
        <translation>High byte first</translation>
    </message>
    <message>
        <source>数据块（%1 字节，十六进制）：</source>
        <translation>Block (%1 bytes, hex):</translation>
    </message>
    <message>
        <source>卡序列号（%1 字节，十六进制）：</source>
        <translation>Card serial number (%1 bytes, hex):</translation>
    </message>
    <message>
        <source>不知道这样配置的读头会输出什么：第 %1 到第 %2 字节，结束字节在起始字节之前。</source>
        <translation>What a reader so configured outputs is not known: bytes %1 to %2, the end byte before the start byte.</translation>
    </message>
    <message>
        <source>不知道这样配置的读头会输出什么：%1</source>
        <translation>What a reader so configured outputs is not known: %1</translation>
    </message>
    <message>
        <source>卡序列号（Mode0）</source>
        <translation>the card&apos;s serial number (Mode0)</translation>
    </message>
    <message>
        <source>数据块的第 %1 到第 %2 字节（Mode1）</source>
        <translation>bytes %1 to %2 of the block (Mode1)</translation>
    </message>
    <message>
        <source>输出格式：%1；数据：%2；字节顺序：%3</source>
        <translation>Output format: %1; data: %2; byte order: %3</translation>
    </message>
    <message>
        <source>在上面输入 %1 个字节的十六进制数，这里就显示读头的输出。</source>
        <translation>Type the %1 bytes in hex above to see what the reader outputs.</translation>
    </message>
    <message>
        <source>“%1”不是十六进制数字。</source>
        <translation>&quot;%1&quot; is not a hex digit.</translation>
    </message>
    <message>
        <source>已输入 %1 个十六进制数字，需要 %2 个。</source>
        <translation>%1 hex digits typed; %2 are needed.</translation>
    </message>
    <message>
        <source>每个字节是两个相连的十六进制数字，字节之间可用空格或冒号分开。</source>
        <translation>Each byte is two hex digits together; blanks or colons may separate the bytes.</translation>
    </message>
    <message>
        <source>（当前配置）</source>
        <translation> (configured)</translation>
    </message>
    <message>
        <source>偶校验 %1，奇校验 %2</source>
        <translation>even %1, odd %2</translation>
    </message>
    <message>
        <source>号码 N</source>
        <translation>number N</translation>
    </message>
    <message>
        <source>数据（%1 位）</source>
        <translation>data (%1 bits)</translation>
    </message>
    <message>
        <source>数据位</source>
        <translation>data bits</translation>
    </message>
    <message>
        <source>校验位</source>
        <translation>parity bits</translation>
    </message>
    <message>
        <source>帧（%1 位）</source>
        <translation>frame (%1 bits)</translation>
    </message>
    <message>
        <source>帧（十六进制）</source>
        <translation>frame in hex</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>digits</translation>
    </message>
    <message>
        <source>设施码</source>
        <translation>facility</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>card</translation>
    </message>
    <message>
        <source>注意：%1 只保留读取的 %2 个字节中的 %3 个，因此每个号码由 %4 张卡共用。</source>
        <translation>Note: %1 keeps %3 of the %2 bytes read, so %4 cards share each number.</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>Vorquell::RecordReasons</name>
    <message>
        <source>是符号链接；请给出文件本身</source>
        <translation>it is a symbolic link; give the file itself</translation>
    </message>
    <message>
        <source>是目录；请给出文件</source>
        <translation>it is a directory; give a file</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>第一行不是发卡记录的表头；请给出新文件或本程序写的记录</source>
        <translation>its first line is not the issuance record&apos;s header; give a new file or a record this program wrote</translation>
    </message>
    <message>
        <source>无法加锁：%1</source>
        <translation>it cannot be locked: %1</translation>
    </message>
    <message>
        <source>尚未打开</source>
        <translation>it is not open</translation>
    </message>
    <message>
        <source>%1；文件中可能留下不完整的一行</source>
        <translation>%1; a partial row may remain</translation>
    </message>
    <message>
        <source>第一行不是发卡记录的表头</source>
        <translation>its first line is not the issuance record&apos;s header</translation>
    </message>
    <message>
        <source>位于系统文件系统（/proc、/sys）上，那里不能保存记录；请选择你自己文件夹中的文件</source>
        <translation>it is on a system file system (/proc, /sys), which keeps no records; choose a file in your own folder</translation>
    </message>
</context>
<context>
    <name>Vorquell::SettingsWords</name>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>larger than %1 KB</source>
        <translation>larger than %1 KB</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>cannot be written</translation>
    </message>
    <message>
        <source>setting %1 is not %2 hex digits</source>
        <translation>setting %1 is not %2 hex digits</translation>
    </message>
    <message>
        <source>unknown setting %1 (misspelt?)</source>
        <translation>unknown setting %1 (misspelt?)</translation>
    </message>
    <message>
        <source>line %1: unknown setting (misspelt?)</source>
        <translation>line %1: unknown setting (misspelt?)</translation>
    </message>
    <message>
        <source>an unknown setting, not named as it may hold a secret (misspelt?)</source>
        <translation>an unknown setting, not named as it may hold a secret (misspelt?)</translation>
    </message>
    <message>
        <source>a symbolic link to nothing</source>
        <translation>a symbolic link to nothing</translation>
    </message>
</context>
<context>
    <name>Vorquell::TApdComPort</name>
    <message>
        <source>串口缓冲区设置无效：BufferResume %1，BufferFull %2，InSize %3</source>
        <translation>Invalid serial buffer settings: BufferResume %1, BufferFull %2, InSize %3</translation>
    </message>
    <message>
        <source>串口COM%1不存在</source>
        <translation>Serial port COM%1 does not exist</translation>
    </message>
    <message>
        <source>串口COM%1（%2）打开失败：%3</source>
        <translation>Serial port COM%1 (%2) could not be opened: %3</translation>
    </message>
    <message>
        <source>串口未打开</source>
        <translation>The serial port is not open</translation>
    </message>
    <message>
        <source>串口发送缓冲区已满</source>
        <translation>The serial port&apos;s send buffer is full</translation>
    </message>
    <message>
        <source>串口COM%1发送失败：%2</source>
        <translation>Sending on serial port COM%1 failed: %2</translation>
    </message>
    <message>
        <source>串口待取的接收字节不足：需要%1，只有%2</source>
        <translation>Too few bytes received on the serial port: %1 needed, %2 there</translation>
    </message>
    <message>
        <source>串口COM%1（%2）已断开：设备已挂断或拔出</source>
        <translation>Serial port COM%1 (%2) is gone: the device hung up or was unplugged</translation>
    </message>
    <message>
        <source>串口COM%1（%2）出错：%3</source>
        <translation>Serial port COM%1 (%2) failed: %3</translation>
    </message>
    <message>
        <source>%1。请检查读卡器的连接和电源，然后按“打开端口”重新连接。</source>
        <translation>%1. Check the writer&apos;s cable and power, then press “Open port” to connect again.</translation>
    </message>
</context>
<context>
    <name>Vorquell::TForm_Com</name>
    <message>
        <source>串口打开失败：</source>
        <translation>Could not open the port: </translation>
    </message>
    <message>
        <source>发送数据</source>
        <translation>Send data</translation>
    </message>
    <message>
        <source>打开端口</source>
        <translation>Open port</translation>
    </message>
    <message>
        <source>关闭端口</source>
        <translation>Close port</translation>
    </message>
    <message>
        <source>生成母卡</source>
        <translation>Create master card</translation>
    </message>
    <message>
        <source>端口号： </source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>卡类型：</source>
        <translation>Card type:</translation>
    </message>
    <message>
        <source>输出数据方式：</source>
        <translation>Output data:</translation>
    </message>
    <message>
        <source>Mode0：输出卡的序列号</source>
        <translation>Mode0: the card&apos;s serial number</translation>
    </message>
    <message>
        <source>MOde1：输出卡的扇区密码后，输出扇区数据</source>
        <translation>Mode1: sector data, read with the card key</translation>
    </message>
    <message>
        <source>输出模式：</source>
        <translation>Output mode:</translation>
    </message>
    <message>
        <source>韦根输出</source>
        <translation>Wiegand</translation>
    </message>
    <message>
        <source>ABA输出</source>
        <translation>ABA</translation>
    </message>
    <message>
        <source>韦根参数：</source>
        <translation>Wiegand format:</translation>
    </message>
    <message>
        <source>韦根26</source>
        <translation>Wiegand 26</translation>
    </message>
    <message>
        <source>韦根34</source>
        <translation>Wiegand 34</translation>
    </message>
    <message>
        <source>韦根42</source>
        <translation>Wiegand 42</translation>
    </message>
    <message>
        <source>ABA参数：</source>
        <translation>ABA format:</translation>
    </message>
    <message>
        <source>6H转8D</source>
        <translation>6H→8D</translation>
    </message>
    <message>
        <source>6H转10D</source>
        <translation>6H→10D</translation>
    </message>
    <message>
        <source>8H转10D</source>
        <translation>8H→10D</translation>
    </message>
    <message>
        <source>4H+2H转8D</source>
        <translation>4H+2H→8D</translation>
    </message>
    <message>
        <source>4H+2H转10D</source>
        <translation>4H+2H→10D</translation>
    </message>
    <message>
        <source>数据块参数：</source>
        <translation>Data block:</translation>
    </message>
    <message>
        <source>扇区号：</source>
        <translation>Sector:</translation>
    </message>
    <message>
        <source>块   号：</source>
        <translation>Block:</translation>
    </message>
    <message>
        <source>块内数据起始地址：</source>
        <translation>First byte in block:</translation>
    </message>
    <message>
        <source>块内数据结束地址：</source>
        <translation>Last byte in block:</translation>
    </message>
    <message>
        <source>（有效长度不大于5字节）</source>
        <translation>(5 bytes at most)</translation>
    </message>
    <message>
        <source>字节顺序 ：</source>
        <translation>Byte order:</translation>
    </message>
    <message>
        <source>高字节在前</source>
        <translation>High first</translation>
    </message>
    <message>
        <source>低字节在前</source>
        <translation>Low first</translation>
    </message>
    <message>
        <source>锁定配置：</source>
        <translation>Configuration lock:</translation>
    </message>
    <message>
        <source>开启锁定功能</source>
        <translation>Lock configuration</translation>
    </message>
    <message>
        <source>密钥验证：</source>
        <translation>Card key:</translation>
    </message>
    <message>
        <source>密钥A</source>
        <translation>Key A</translation>
    </message>
    <message>
        <source>密钥B</source>
        <translation>Key B</translation>
    </message>
    <message>
        <source>密钥：</source>
        <translation>Key:</translation>
    </message>
    <message>
        <source>6字节十六进制数，低字节在前</source>
        <translation>6 bytes in hex, low byte first</translation>
    </message>
    <message>
        <source>配置密码：</source>
        <translation>Configuration password:</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>禁用</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>密码：</source>
        <translation>Value:</translation>
    </message>
    <message>
        <source>脉冲参数：</source>
        <translation>Pulses:</translation>
    </message>
    <message>
        <source>缺省值</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>脉冲宽度：</source>
        <translation>Pulse width:</translation>
    </message>
    <message>
        <source>脉冲间隔：</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>（启用或禁用均需配置密码）</source>
        <translation>(required in either case)</translation>
    </message>
    <message>
        <source>端口：</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>操作状态：</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>保存配置…</source>
        <translation>Save profile…</translation>
    </message>
    <message>
        <source>载入配置…</source>
        <translation>Load profile…</translation>
    </message>
    <message>
        <source>打开串口COM%1</source>
        <translation>Port COM%1 open</translation>
    </message>
    <message>
        <source>串口打开失败</source>
        <translation>Could not open the port</translation>
    </message>
    <message>
        <source>错误提示</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>串口通信错误 </source>
        <translation>Serial communication error</translation>
    </message>
    <message>
        <source>界面语言只在本次运行中有效，下次启动时不会保留：%1</source>
        <translation>The language applies to this run only; it could not be kept for the next start: %1</translation>
    </message>
    <message>
        <source>载入配置失败：</source>
        <translation>Could not load the profile:</translation>
    </message>
    <message>
        <source>保存配置失败：</source>
        <translation>Could not save the profile:</translation>
    </message>
    <message>
        <source>选择开启锁定功能将锁定通用读卡器的配置不可更改，请确认是否选择此项操作?</source>
        <translation>Locking makes the reader&apos;s configuration permanent: it cannot be changed afterwards. Lock the configuration?</translation>
    </message>
    <message>
        <source>无法写入发卡记录 &quot;%1&quot;：%2</source>
        <translation>Cannot write the issuance record &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>上次运行在写第 %1 张卡时中断（开始于 %2，%3）：%4。这张卡已记入发卡记录 &quot;%5&quot;。</source>
        <translation>The last run was interrupted while writing card %1 (begun %2, %3): %4. The card is in the issuance record &quot;%5&quot;.</translation>
    </message>
    <message>
        <source>发卡记录旁的日志文件 &quot;%1&quot; 不含完整的卡记录（不完整或过大），已改名为 &quot;%2&quot; 保留；它所记的卡未曾发出写卡帧。</source>
        <translation>The journal &quot;%1&quot; beside the issuance record holds no whole card (cut short, or too large); it is kept aside as &quot;%2&quot;. No frame went out for the card it was begun for.</translation>
    </message>
    <message>
        <source>上次运行的第 %1 张卡（结束于 %2，%3）：%4，但当时未能写入发卡记录；现已记入发卡记录 &quot;%5&quot;。</source>
        <translation>Card %1 of the last run (ended %2, %3): %4, but its row could not be kept in the issuance record then; it is now in the issuance record &quot;%5&quot;.</translation>
    </message>
    <message>
        <source>信息提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>读头输出预览…</source>
        <translation>Reader output preview…</translation>
    </message>
    <message>
        <source>端口诊断…</source>
        <translation>Port diagnosis…</translation>
    </message>
    <message>
        <source>发卡记录…</source>
        <translation>Issuance record…</translation>
    </message>
    <message>
        <source>文件夹 %1 不存在。请先创建该文件夹，或选择一个已有的文件夹。</source>
        <translation>The folder %1 does not exist. Create the folder first, or choose a folder that exists.</translation>
    </message>
    <message>
        <source>%1 是一个文件，不是文件夹。请选择一个文件夹中的文件。</source>
        <translation>%1 is a file, not a folder. Choose a file inside a folder.</translation>
    </message>
    <message>
        <source>文件夹 %1 不能写入（没有写入权限，或位于只读文件系统）。请保存到您可以写入的文件夹，例如您的主目录。</source>
        <translation>The folder %1 cannot be written (no write permission, or a read-only file system). Save into a folder you can write, such as your home folder.</translation>
    </message>
    <message>
        <source>文件夹 %1 位于系统文件系统（/proc、/sys）上，那里不能存放配置文件。请选择普通的文件夹，例如您的主目录。</source>
        <translation>The folder %1 is on a system file system (/proc, /sys), which cannot hold a profile. Choose an ordinary folder, such as your home folder.</translation>
    </message>
    <message>
        <source>%1 是一个文件夹，不是配置文件。请选择或输入一个文件名。</source>
        <translation>%1 is a folder, not a profile. Choose or type a file name.</translation>
    </message>
    <message>
        <source>%1 是符号链接；保存不会通过链接写入别处的文件。请选择文件本身，或换一个文件名。</source>
        <translation>%1 is a symbolic link; saving never writes through a link to a file elsewhere. Choose the file itself, or another name.</translation>
    </message>
    <message>
        <source>文件 %1 不存在。请检查文件名，或选择另一个配置文件。</source>
        <translation>The file %1 does not exist. Check the name, or choose another profile.</translation>
    </message>
    <message>
        <source>%1 不是普通文件（而是设备、管道或套接字）。请选择一个配置文件。</source>
        <translation>%1 is not an ordinary file (it is a device, a pipe or a socket). Choose a profile.</translation>
    </message>
    <message>
        <source>没有读取 %1 的权限。请让文件的所有者放宽权限，或使用一份您自己的副本。</source>
        <translation>You may not read %1. Ask the file&apos;s owner to allow it, or use a copy of your own.</translation>
    </message>
    <message>
        <source>请检查磁盘空间后重试，或保存到其他位置。</source>
        <translation>Check the free disk space and try again, or save somewhere else.</translation>
    </message>
    <message>
        <source>请按上面的提示改正该文件，然后重新载入。</source>
        <translation>Correct the file as said above, then load it again.</translation>
    </message>
    <message>
        <source>
不会写入任何母卡；</source>
        <translation>
No master card will be written; </translation>
    </message>
    <message>
        <source>发卡记录的选择只在本次运行中有效，下次启动时不会保留：%1</source>
        <translation>The issuance record applies to this run only; it could not be kept for the next start: %1</translation>
    </message>
    <message>
        <source>
未发送任何数据；</source>
        <translation>
Nothing was sent; </translation>
    </message>
    <message>
        <source>请按 Ctrl+I 打开“发卡记录…”，选择可写入的文件，或停止记录。</source>
        <translation>press Ctrl+I to open “Issuance record…” and choose a file that can be written, or stop recording.</translation>
    </message>
    <message>
        <source>串口已断开</source>
        <translation>Port lost</translation>
    </message>
    <message>
        <source>打开串口COM%1（被占用）</source>
        <translation>Port COM%1 open (shared)</translation>
    </message>
    <message>
        <source>未采用此文件，发卡记录保持原样。</source>
        <translation>This file was not taken; the issuance record stays as it was.</translation>
    </message>
    <message>
        <source>正在写卡，写完后程序自行退出</source>
        <translation>Writing a card; the program quits once it is done</translation>
    </message>
    <message>
        <source>密码：</source>
        <comment>the password box&apos;s spoken name</comment>
        <translation>Configuration password:</translation>
    </message>
    <message>
        <source>关于…</source>
        <translation>About…</translation>
    </message>
    <message>
        <source>已保存配置 %1</source>
        <translation>Profile saved: %1</translation>
    </message>
    <message>
        <source>已载入配置 %1</source>
        <translation>Profile loaded: %1</translation>
    </message>
    <message>
        <source>这一选择只在本次运行中有效，下次启动时不会保留：%1</source>
        <translation>This choice holds for this run only and will not be kept for the next start: %1</translation>
    </message>
    <message>
        <source>启动时恢复上次的选择</source>
        <translation>Restore the last choices at start</translation>
    </message>
</context>
<context>
    <name>Vorquell::WriteOutcome</name>
    <message>
        <source>生成母卡执行成功</source>
        <translation>Master card created</translation>
    </message>
    <message>
        <source>生成母卡执行失败error</source>
        <translation>Master card not created: unknown result from the writer</translation>
    </message>
    <message>
        <source>生成母卡执行失败</source>
        <translation>Master card not created</translation>
    </message>
    <message>
        <source>结果未知：写卡时程序中断，请检查这张卡</source>
        <translation>Result unknown: the program was interrupted while writing; check this card</translation>
    </message>
    <message>
        <source>密钥错误</source>
        <translation>Invalid card key</translation>
    </message>
    <message>
        <source>密码错误</source>
        <translation>Invalid configuration password</translation>
    </message>
    <message>
        <source>数据块起始结束地址选择错误</source>
        <translation>Invalid choice of first and last byte</translation>
    </message>
    <message>
        <source>结果未知：写卡时串口断开，请检查这张卡</source>
        <translation>Result unknown: the port was lost while writing; check this card</translation>
    </message>
    <message>
        <source>结果未知，请检查这张卡</source>
        <translation>Result unknown: check the card</translation>
    </message>
</context>
<context>
    <name>Vorquell::WritingShown</name>
    <message>
        <source>正在写卡…</source>
        <translation>Writing the card…</translation>
    </message>
    <message>
        <source>本次运行写成的卡：%1 张</source>
        <translation>Cards written in this run: %1</translation>
    </message>
    <message>
        <source>；发卡记录的行数：%1</source>
        <translation>; rows in the issuance record: %1</translation>
    </message>
</context>
</TS>
