<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QStaticsWidget</name>
    <message>
        <source>Packet lost:</source>
        <translation>丢包率:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>分辨率:</translation>
    </message>
</context>
</TS>
