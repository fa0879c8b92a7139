<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Vorquell::ProfileWords</name>
    <message>
        <source>a NUL byte; this is not a text file</source>
        <translation>含有 NUL 字节，这不是文本文件</translation>
    </message>
    <message>
        <source>not UTF-8 text</source>
        <translation>不是 UTF-8 文本</translation>
    </message>
    <message>
        <source>a group name without its closing &apos;]&apos;</source>
        <translation>组名缺少结尾的“]”</translation>
    </message>
    <message>
        <source>text after the group&apos;s closing &apos;]&apos;</source>
        <translation>组名结尾的“]”之后还有文字</translation>
    </message>
    <message>
        <source>a group without a name</source>
        <translation>组没有名字</translation>
    </message>
    <message>
        <source>neither &quot;[group]&quot; nor &quot;key=value&quot;</source>
        <translation>既不是“[组]”也不是“键=值”</translation>
    </message>
    <message>
        <source>a value without a key</source>
        <translation>有值而没有键</translation>
    </message>
    <message>
        <source>a key before any [group]</source>
        <translation>键出现在任何 [组] 之前</translation>
    </message>
    <message>
        <source>text after the closing quote</source>
        <translation>结尾的引号之后还有文字</translation>
    </message>
    <message>
        <source>a backslash in quotes before neither &apos;&quot;&apos; nor &apos;\&apos;</source>
        <translation>引号中的反斜杠后面既不是“&quot;”也不是“\”</translation>
    </message>
    <message>
        <source>the closing quote is missing</source>
        <translation>缺少结尾的引号</translation>
    </message>
    <message>
        <source>a width in</source>
        <translation>宽度</translation>
    </message>
    <message>
        <source>an interval in</source>
        <translation>间隔</translation>
    </message>
    <message>
        <source>a sector in</source>
        <translation>扇区号</translation>
    </message>
    <message>
        <source>a block in</source>
        <translation>块号</translation>
    </message>
    <message>
        <source>a byte offset in</source>
        <translation>字节位置</translation>
    </message>
    <message>
        <source>is a symbolic link; give the file itself</source>
        <translation>是符号链接；请给出文件本身</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>larger than %1 KB, too large for a profile</source>
        <translation>大于 %1 KB，作为配置文件太大</translation>
    </message>
    <message>
        <source>not a regular file (a file of the kernel&apos;s /proc or /sys), left unread</source>
        <translation>不是普通文件（是内核 /proc 或 /sys 中的文件），未读取</translation>
    </message>
    <message>
        <source>the value given</source>
        <translation>所给的值</translation>
    </message>
    <message>
        <source>%1: holds [secrets] but belongs to user %2, not to you; use a copy of your own: %3</source>
        <translation>%1：含有 [secrets]，但属于用户 %2，不属于你；请使用你自己的副本：%3</translation>
    </message>
    <message>
        <source>%1: holds [secrets] but its %2 lets others read or change it; make it owner-only: %3</source>
        <translation>%1：含有 [secrets]，但其权限（%2）允许他人读取或修改；请设为仅属主可用：%3</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>%1: line %2: [%3] %4: %5</source>
        <translation>%1：第 %2 行：[%3] %4：%5</translation>
    </message>
    <message>
        <source>%1: line %2: unknown group; the groups are [profile], [output], [data], [protection] and [secrets]</source>
        <translation>%1：第 %2 行：未知的组；组有 [profile]、[output]、[data]、[protection] 和 [secrets]</translation>
    </message>
    <message>
        <source>%1: [%2]: a secrets file holds only [secrets]</source>
        <translation>%1：[%2]：密钥文件只能含有 [secrets]</translation>
    </message>
    <message>
        <source>%1: [%2] line %3: </source>
        <translation>%1：[%2] 第 %3 行：</translation>
    </message>
    <message>
        <source>unknown key; [%1] knows %2</source>
        <translation>未知的键；[%1] 的键有 %2</translation>
    </message>
    <message>
        <source>given twice, on lines %1 and %2</source>
        <translation>给出了两次，在第 %1 行和第 %2 行</translation>
    </message>
    <message>
        <source>%1 is not one of %2</source>
        <translation>%1 不是 %2 之一</translation>
    </message>
    <message>
        <source>%1 is not %2 %3..%4</source>
        <translation>%1 不是 %3..%4 之间的%2</translation>
    </message>
    <message>
        <source>not %1 hex digits</source>
        <translation>不是 %1 位十六进制数字</translation>
    </message>
    <message>
        <source>applies only with %1</source>
        <translation>只在 %1 时适用</translation>
    </message>
    <message>
        <source>holds a control character</source>
        <translation>含有控制字符</translation>
    </message>
    <message>
        <source>%1 is not a sector of an %2 card (0..%3)</source>
        <translation>%1 不是 %2 卡的扇区（0..%3）</translation>
    </message>
    <message>
        <source>%1 is not a block of sector %2 (0..%3)</source>
        <translation>%1 不是扇区 %2 的块（0..%3）</translation>
    </message>
    <message>
        <source>%1: [%2] %3: </source>
        <translation>%1：[%2] %3：</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
</context>
<context>
    <name>Vorquell::SettingsWords</name>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>larger than %1 KB</source>
        <translation>大于 %1 KB</translation>
    </message>
    <message>
        <source>cannot be written</source>
        <translation>无法写入</translation>
    </message>
    <message>
        <source>setting %1 is not %2 hex digits</source>
        <translation>设置 %1 不是 %2 位十六进制数字</translation>
    </message>
    <message>
        <source>unknown setting %1 (misspelt?)</source>
        <translation>未知的设置 %1（拼写错误？）</translation>
    </message>
    <message>
        <source>line %1: unknown setting (misspelt?)</source>
        <translation>第 %1 行：未知的设置（拼写错误？）</translation>
    </message>
    <message>
        <source>an unknown setting, not named as it may hold a secret (misspelt?)</source>
        <translation>一个未知的设置，可能含有密钥，故不列出其名（拼写错误？）</translation>
    </message>
    <message>
        <source>a symbolic link to nothing</source>
        <translation>指向不存在之处的符号链接</translation>
    </message>
</context>
</TS>
