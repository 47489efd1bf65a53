<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TypedText</name>
    <message>
        <source>The text holds a character that cannot be sent (%1); please remove it</source>
        <translation>The text holds a character that cannot be sent (%1); please remove it</translation>
    </message>
</context>
</TS>
