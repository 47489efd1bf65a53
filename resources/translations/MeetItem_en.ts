<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>MeetItem</name>
    <message>
        <source>Meeting&apos;s ID :</source>
        <translation>Meeting&apos;s ID :</translation>
    </message>
</context>
</TS>
