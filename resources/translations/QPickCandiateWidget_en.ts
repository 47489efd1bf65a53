<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QPickCandiateWidget</name>
    <message>
        <source>polling</source>
        <translation>polling</translation>
    </message>
    <message>
        <source>Please select user</source>
        <translation>Please select user</translation>
    </message>
</context>
</TS>
