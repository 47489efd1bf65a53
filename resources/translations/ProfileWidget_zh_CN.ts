<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ProfileWidget</name>
    <message>
        <source>Profile</source>
        <translation>个人信息</translation>
    </message>
    <message>
        <source>UserName</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Telphone</source>
        <translation>电话</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>No web browser could be started. To edit your profile, open %1 in a browser.</source>
        <translation>无法启动网页浏览器。如需编辑个人信息，请在浏览器中打开 %1。</translation>
    </message>
</context>
</TS>
