<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QConferenceDelayWidget</name>
    <message>
        <source>Conference Delay</source>
        <translation>会议延时</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Delay</source>
        <translation>延时</translation>
    </message>
    <message>
        <source>The conference room will be closed in 15 minutes</source>
        <translation>会议室将在15分钟后关闭</translation>
    </message>
    <message>
        <source>The conference room will be closed in 10 minutes</source>
        <translation>会议室将在10分钟后关闭</translation>
    </message>
    <message>
        <source>The conference room will be closed in 5 minutes</source>
        <translation>会议室将在5分钟后关闭</translation>
    </message>
    <message>
        <source>whether to delay conference time(minute)</source>
        <translation>是否延长会议时间(分钟)</translation>
    </message>
</context>
</TS>
