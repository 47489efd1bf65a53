<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>DetailReservationWidget</name>
    <message>
        <source>Meet Details</source>
        <translation>Meet Details</translation>
    </message>
    <message>
        <source>Meet Title :</source>
        <translation>Meet Title :</translation>
    </message>
    <message>
        <source>Meet ID :</source>
        <translation>Meet ID :</translation>
    </message>
    <message>
        <source>Meet Time :</source>
        <translation>Meet Time :</translation>
    </message>
    <message>
        <source> Meet Duration :</source>
        <translation> Meet Duration :</translation>
    </message>
    <message>
        <source>Meet Password :</source>
        <translation>Meet Password :</translation>
    </message>
    <message>
        <source>Moderator Password:</source>
        <translation>Moderator Password:</translation>
    </message>
    <message>
        <source>Start Meeting</source>
        <translation>Start Meeting</translation>
    </message>
    <message>
        <source>Edit Meeting</source>
        <translation>Edit Meeting</translation>
    </message>
    <message>
        <source>Share Meeting Link</source>
        <translation>Share Meeting Link</translation>
    </message>
    <message>
        <source>Delete Meeting</source>
        <translation>Delete Meeting</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 minutes</translation>
    </message>
    <message>
        <source>repeat every day</source>
        <translation>repeat every day</translation>
    </message>
    <message>
        <source>repeat every week</source>
        <translation>repeat every week</translation>
    </message>
    <message>
        <source>repeat every month</source>
        <translation>repeat every month</translation>
    </message>
    <message>
        <source>Shared links has been copied to the clipboard</source>
        <translation>Shared links has been copied to the clipboard</translation>
    </message>
    <message>
        <source>Whether to delete this conference?</source>
        <translation>Whether to delete this conference?</translation>
    </message>
    <message>
        <source>The meeting could not be deleted</source>
        <translation>The meeting could not be deleted</translation>
    </message>
</context>
</TS>
