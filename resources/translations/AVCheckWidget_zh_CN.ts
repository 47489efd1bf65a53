<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AVCheckWidget</name>
    <message>
        <source>AVCheckWidget</source>
        <translation>设备检测</translation>
    </message>
    <message>
        <source>Micphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Playout</source>
        <translation>扬声器</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
</context>
</TS>
