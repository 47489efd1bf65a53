<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QBaseSearchLineEdit</name>
    <message>
        <source>contacts search</source>
        <translation>contacts search</translation>
    </message>
</context>
</TS>
