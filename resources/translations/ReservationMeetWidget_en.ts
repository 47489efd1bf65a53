<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ReservationMeetWidget</name>
    <message>
        <source>Reservation Meeting</source>
        <translation>Reservation Meeting</translation>
    </message>
    <message>
        <source>Meeting Subject :</source>
        <translation>Meeting Subject :</translation>
    </message>
    <message>
        <source>StartTime : </source>
        <translation>StartTime : </translation>
    </message>
    <message>
        <source>Duration : </source>
        <translation>Duration : </translation>
    </message>
    <message>
        <source>hours</source>
        <translation>hours</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>Periodic Meeting</source>
        <translation>Periodic Meeting</translation>
    </message>
    <message>
        <source>daily</source>
        <translation>daily</translation>
    </message>
    <message>
        <source>weekly</source>
        <translation>weekly</translation>
    </message>
    <message>
        <source>monthly</source>
        <translation>monthly</translation>
    </message>
    <message>
        <source>EndTime :</source>
        <translation>EndTime :</translation>
    </message>
    <message>
        <source>Meeting Password :</source>
        <translation>Meeting Password :</translation>
    </message>
    <message>
        <source>Moderator Password :</source>
        <translation>Moderator Password :</translation>
    </message>
    <message>
        <source>Max Video Number :</source>
        <translation>Max Video Number :</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optional</translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation>Auto Record</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>Commit</translation>
    </message>
    <message>
        <source> Reservation Meeting</source>
        <translation>-Meeting</translation>
    </message>
    <message>
        <source>Please input 4-8 digit password</source>
        <translation>Please input 4-8 digit password</translation>
    </message>
    <message>
        <source>Random Generation</source>
        <translation>Random Generation</translation>
    </message>
    <message>
        <source>Subject contains special characters:</source>
        <translation>Subject contains special characters:</translation>
    </message>
    <message>
        <source>Please set length time</source>
        <translation>Please set length time</translation>
    </message>
    <message>
        <source>No start time is left today, please choose another day</source>
        <translation>No start time is left today, please choose another day</translation>
    </message>
    <message>
        <source>Please choose a start time</source>
        <translation>Please choose a start time</translation>
    </message>
    <message>
        <source>%1 does not exist in the local time zone (the clocks change), please choose another time</source>
        <translation>%1 does not exist in the local time zone (the clocks change), please choose another time</translation>
    </message>
    <message>
        <source>The end day of a periodic meeting must be after its start day</source>
        <translation>The end day of a periodic meeting must be after its start day</translation>
    </message>
</context>
</TS>
