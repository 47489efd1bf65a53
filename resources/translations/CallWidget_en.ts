<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CallWidget</name>
    <message>
        <source>Calling:</source>
        <translation>Calling:</translation>
    </message>
</context>
</TS>
