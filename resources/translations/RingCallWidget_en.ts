<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>RingCallWidget</name>
    <message>
        <source>Reject</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source> Audio call</source>
        <translation> Audio call</translation>
    </message>
    <message>
        <source> Video call</source>
        <translation> Video call</translation>
    </message>
</context>
</TS>
