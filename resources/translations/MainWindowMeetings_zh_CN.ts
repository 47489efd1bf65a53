<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainWindow</name>
    <message>
        <source>Runing</source>
        <translation>进行中</translation>
    </message>
    <message>
        <source>Shared links has been copied to the clipboard</source>
        <translation>分享链接已复制到剪贴板</translation>
    </message>
</context>
</TS>
