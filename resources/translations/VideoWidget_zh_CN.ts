<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>VideoWidget</name>
    <message>
        <source>Conference Room</source>
        <translation>会议室</translation>
    </message>
    <message>
        <source>Basic information</source>
        <translation>基本信息</translation>
    </message>
    <message>
        <source>Meet ID:</source>
        <translation>会议号:</translation>
    </message>
    <message>
        <source>Meet Type:</source>
        <translation>会议类型:</translation>
    </message>
    <message>
        <source>UserName:</source>
        <translation>用户名:</translation>
    </message>
    <message>
        <source>Role:</source>
        <translation>角色:</translation>
    </message>
    <message>
        <source>SIP call-back number:</source>
        <translation>SIP回拨号码:</translation>
    </message>
    <message>
        <source>List of participants</source>
        <translation>参会人员列表</translation>
    </message>
    <message>
        <source>Please enter the content...</source>
        <translation>请输入内容...</translation>
    </message>
    <message>
        <source>one-time meeting</source>
        <translation>一次性会议</translation>
    </message>
    <message>
        <source>Periodic meeting</source>
        <translation>周期会议</translation>
    </message>
    <message>
        <source>temporary meeting</source>
        <translation>临时会议</translation>
    </message>
    <message>
        <source>fixed meeting</source>
        <translation>固定会议</translation>
    </message>
    <message>
        <source>Moderator</source>
        <translation>主持人</translation>
    </message>
    <message>
        <source>Common user</source>
        <translation>普通用户</translation>
    </message>
</context>
</TS>
