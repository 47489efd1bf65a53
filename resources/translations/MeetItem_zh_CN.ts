<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MeetItem</name>
    <message>
        <source>Meeting&apos;s ID :</source>
        <translation>会议号：</translation>
    </message>
</context>
</TS>
