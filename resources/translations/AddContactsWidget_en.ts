<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AddContactsWidget</name>
    <message>
        <source>Add Contacts</source>
        <translation>Add Contacts</translation>
    </message>
    <message>
        <source>Please input username or email address</source>
        <translation>Please input username or email address</translation>
    </message>
    <message>
        <source>Remarks Name</source>
        <translation>Remarks Name</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optional</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>The contact could not be added</source>
        <translation>The contact could not be added</translation>
    </message>
    <message>
        <source>This user is already one of your contacts</source>
        <translation>This user is already one of your contacts</translation>
    </message>
    <message>
        <source>You cannot add yourself as a contact</source>
        <translation>You cannot add yourself as a contact</translation>
    </message>
</context>
</TS>
