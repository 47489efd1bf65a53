<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QBaseContactsWidget</name>
    <message>
        <source>Contacts</source>
        <translation>联系人</translation>
    </message>
</context>
</TS>
