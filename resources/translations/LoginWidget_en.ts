<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>LoginWidget</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Orvenda</source>
        <translation>Orvenda</translation>
    </message>
    <message>
        <source>Please enter the room number</source>
        <translation>Please enter the room number</translation>
    </message>
    <message>
        <source>Please enter the password</source>
        <translation>Please enter the password</translation>
    </message>
    <message>
        <source>Please enter your name</source>
        <translation>Please enter your name</translation>
    </message>
    <message>
        <source>Please enter the username</source>
        <translation>Please enter the username</translation>
    </message>
    <message>
        <source>Use the current name at a later meeting</source>
        <translation>Use the current name at a later meeting</translation>
    </message>
    <message>
        <source>Automatic logon</source>
        <translation>Automatic logon</translation>
    </message>
</context>
</TS>
