<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>SystemTray</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Tavro Desktop</source>
        <translation>Tavro桌面应用</translation>
    </message>
    <message>
        <source>Switch Languages</source>
        <translation>切换语言</translation>
    </message>
    <message>
        <source>Chinese(Simplified)</source>
        <translation>中文（简体）</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
</context>
</TS>
