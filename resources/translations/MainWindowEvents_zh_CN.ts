<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message numerus="yes">
        <source>%n chat message(s) sent since %1 may not have arrived; their text is on the clipboard:</source>
        <translation>
            <numerusform>自 %1 起发送的 %n 条聊天消息可能未送达，其内容已复制到剪贴板：</numerusform>
        </translation>
    </message>
</context>
</TS>
