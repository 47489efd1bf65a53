<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QGetModeratorWidget</name>
    <message>
        <source>GetModerator</source>
        <translation>获取主持人</translation>
    </message>
    <message>
        <source>Please input moderator password</source>
        <translation>请输入主持人密码</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
</TS>
