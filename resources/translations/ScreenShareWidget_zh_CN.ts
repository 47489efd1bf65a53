<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ScreenShareWidget</name>
    <message>
        <source>Screen Share</source>
        <translation>屏幕共享</translation>
    </message>
    <message>
        <source>Desktop Screen</source>
        <translation>桌面屏幕</translation>
    </message>
    <message>
        <source>Application Window</source>
        <translation>应用窗口</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>共享</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>*Some applications are not open yet</source>
        <translation>*部分应用程序尚未打开</translation>
    </message>
</context>
</TS>
