<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QHandsUpWidget</name>
    <message>
        <source>HandsUp</source>
        <translation>举手列表</translation>
    </message>
</context>
</TS>
