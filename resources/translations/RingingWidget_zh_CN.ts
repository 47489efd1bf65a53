<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>RingingWidget</name>
    <message>
        <source>Ringing</source>
        <translation>呼叫</translation>
    </message>
    <message>
        <source>Hang up</source>
        <translation>挂断</translation>
    </message>
    <message>
        <source>Calling </source>
        <translation>正在呼叫 </translation>
    </message>
    <message>
        <source>,Please waiting...</source>
        <translation>，请稍候...</translation>
    </message>
    <message>
        <source>is busy,Please ring later</source>
        <translation>正忙，请稍后再拨</translation>
    </message>
    <message>
        <source>is rejected,Please ring later</source>
        <translation>已拒绝，请稍后再拨</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
</TS>
