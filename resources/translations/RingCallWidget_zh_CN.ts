<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>RingCallWidget</name>
    <message>
        <source>Reject</source>
        <translation>拒绝</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>接听</translation>
    </message>
    <message>
        <source> Audio call</source>
        <translation> 语音通话</translation>
    </message>
    <message>
        <source> Video call</source>
        <translation> 视频通话</translation>
    </message>
</context>
</TS>
