<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message>
        <source>Request timeout</source>
        <translation>Request timeout</translation>
    </message>
    <message>
        <source>ID is null</source>
        <translation>ID is null</translation>
    </message>
    <message>
        <source>JID is null</source>
        <translation>JID is null</translation>
    </message>
    <message>
        <source>JID is illegal</source>
        <translation>JID is illegal</translation>
    </message>
    <message>
        <source>Authorized user JID is null</source>
        <translation>Authorized user JID is null</translation>
    </message>
    <message>
        <source>Authorized user JID is illegal</source>
        <translation>Authorized user JID is illegal</translation>
    </message>
    <message>
        <source>Username is null</source>
        <translation>Username is null</translation>
    </message>
    <message>
        <source>Passeord is null</source>
        <translation>Passeord is null</translation>
    </message>
    <message>
        <source>Nickname is null</source>
        <translation>Nickname is null</translation>
    </message>
    <message>
        <source>Endpoint is null</source>
        <translation>Endpoint is null</translation>
    </message>
    <message>
        <source>Client type is null</source>
        <translation>Client type is null</translation>
    </message>
    <message>
        <source>Domain is null</source>
        <translation>Domain is null</translation>
    </message>
    <message>
        <source>Conference ID is null</source>
        <translation>Conference ID is null</translation>
    </message>
    <message>
        <source>Conference number is null</source>
        <translation>Conference number is null</translation>
    </message>
    <message>
        <source>Moderator password is null</source>
        <translation>Moderator password is null</translation>
    </message>
    <message>
        <source>Conference password is null</source>
        <translation>Conference password is null</translation>
    </message>
    <message>
        <source>Lock type is null</source>
        <translation>Lock type is null</translation>
    </message>
    <message>
        <source>Lock type is illegal</source>
        <translation>Lock type is illegal</translation>
    </message>
    <message>
        <source>timestamp is illegal</source>
        <translation>timestamp is illegal</translation>
    </message>
    <message>
        <source>Recorder server is null</source>
        <translation>Recorder server is null</translation>
    </message>
    <message>
        <source>Recorder rule is null</source>
        <translation>Recorder rule is null</translation>
    </message>
    <message>
        <source>Recorder JID is null</source>
        <translation>Recorder JID is null</translation>
    </message>
    <message>
        <source>Recorder resource ID is null</source>
        <translation>Recorder resource ID is null</translation>
    </message>
    <message>
        <source>Extend time is illegal,less than 60 minutes</source>
        <translation>Extend time is illegal,less than 60 minutes</translation>
    </message>
    <message>
        <source>Count is null</source>
        <translation>Count is null</translation>
    </message>
    <message>
        <source>Count must be a number</source>
        <translation>Count must be a number</translation>
    </message>
    <message>
        <source>Page must be a number</source>
        <translation>Page must be a number</translation>
    </message>
    <message>
        <source>Page must be less than count</source>
        <translation>Page must be less than count</translation>
    </message>
    <message>
        <source>Date format is illegal</source>
        <translation>Date format is illegal</translation>
    </message>
    <message>
        <source>Friend ID is null</source>
        <translation>Friend ID is null</translation>
    </message>
    <message>
        <source>Friend nickname is null</source>
        <translation>Friend nickname is null</translation>
    </message>
    <message>
        <source>Max video number is 9</source>
        <translation>Max video number is 9</translation>
    </message>
    <message>
        <source>video number out of resource</source>
        <translation>video number out of resource</translation>
    </message>
    <message>
        <source>Conference is not exist</source>
        <translation>Conference is not exist</translation>
    </message>
    <message>
        <source>Conference is Locked</source>
        <translation>Conference is Locked</translation>
    </message>
    <message>
        <source>Focus is not found</source>
        <translation>Focus is not found</translation>
    </message>
    <message>
        <source>Videobridget is not found</source>
        <translation>Videobridget is not found</translation>
    </message>
    <message>
        <source>Conference password error</source>
        <translation>Conference password error</translation>
    </message>
    <message>
        <source>No available Conference</source>
        <translation>No available Conference</translation>
    </message>
    <message>
        <source>Conference number is illegal</source>
        <translation>Conference number is illegal</translation>
    </message>
    <message>
        <source>Conference is unopened</source>
        <translation>Conference is unopened</translation>
    </message>
    <message>
        <source>User has already in Conference</source>
        <translation>User has already in Conference</translation>
    </message>
    <message>
        <source>The Conference has ended</source>
        <translation>The Conference has ended</translation>
    </message>
    <message>
        <source>Create or join Conference failure</source>
        <translation>Create or join Conference failure</translation>
    </message>
    <message>
        <source>No available Conference in the reservation time range</source>
        <translation>No available Conference in the reservation time range</translation>
    </message>
    <message>
        <source>Conference endtime should be less than current time </source>
        <translation>Conference endtime should be less than current time </translation>
    </message>
    <message>
        <source>Conference lock status error</source>
        <translation>Conference lock status error</translation>
    </message>
    <message>
        <source> Participants are required</source>
        <translation> Participants are required</translation>
    </message>
    <message>
        <source>Joining conference failed</source>
        <translation>Joining conference failed</translation>
    </message>
    <message>
        <source>Not receiving messages of joining conference</source>
        <translation>Not receiving messages of joining conference</translation>
    </message>
    <message>
        <source>Conference is not in progress</source>
        <translation>Conference is not in progress</translation>
    </message>
    <message>
        <source>Conference room attendance limit or concurrent user number upper limit</source>
        <translation>Conference room attendance limit or concurrent user number upper limit</translation>
    </message>
    <message>
        <source>You can enter the meeting 15 minutes before the meeting starts</source>
        <translation>You can enter the meeting 15 minutes before the meeting starts</translation>
    </message>
    <message>
        <source>The conference room is being closed, please wait later</source>
        <translation>The conference room is being closed, please wait later</translation>
    </message>
    <message>
        <source>The conference began immediately, can not be modified</source>
        <translation>The conference began immediately, can not be modified</translation>
    </message>
    <message>
        <source>The conference is not reserved, cannot be modified</source>
        <translation>The conference is not reserved, cannot be modified</translation>
    </message>
    <message>
        <source>Resource error in conference room</source>
        <translation>Resource error in conference room</translation>
    </message>
    <message>
        <source>Request failed</source>
        <translation>Request failed</translation>
    </message>
    <message>
        <source>Recorder is not exist</source>
        <translation>Recorder is not exist</translation>
    </message>
    <message>
        <source>Too less partipants in conferece,record failed</source>
        <translation>Too less partipants in conferece,record failed</translation>
    </message>
    <message>
        <source>The upper limit of recorder</source>
        <translation>The upper limit of recorder</translation>
    </message>
    <message>
        <source>The recorder storage is full</source>
        <translation>The recorder storage is full</translation>
    </message>
    <message>
        <source>Current user is not moderator</source>
        <translation>Current user is not moderator</translation>
    </message>
    <message>
        <source>Conference has no moderator</source>
        <translation>Conference has no moderator</translation>
    </message>
    <message>
        <source>Recorder is closing,please waiting</source>
        <translation>Recorder is closing,please waiting</translation>
    </message>
    <message>
        <source>Recoder rule error</source>
        <translation>Recoder rule error</translation>
    </message>
    <message>
        <source>SIP number error</source>
        <translation>SIP number error</translation>
    </message>
    <message>
        <source>Recorder has existed</source>
        <translation>Recorder has existed</translation>
    </message>
    <message>
        <source>Recorder params error</source>
        <translation>Recorder params error</translation>
    </message>
    <message>
        <source>Recorder server is not exist</source>
        <translation>Recorder server is not exist</translation>
    </message>
    <message>
        <source>Username or password error</source>
        <translation>Username or password error</translation>
    </message>
    <message>
        <source>User status error</source>
        <translation>User status error</translation>
    </message>
    <message>
        <source>User is not exist</source>
        <translation>User is not exist</translation>
    </message>
    <message>
        <source>Login failed</source>
        <translation>Login failed</translation>
    </message>
    <message>
        <source>User has logout</source>
        <translation>User has logout</translation>
    </message>
    <message>
        <source>User has no authority</source>
        <translation>User has no authority</translation>
    </message>
    <message>
        <source>User origin password error</source>
        <translation>User origin password error</translation>
    </message>
    <message>
        <source>Photo format is not supported</source>
        <translation>Photo format is not supported</translation>
    </message>
    <message>
        <source>Photo is too big</source>
        <translation>Photo is too big</translation>
    </message>
    <message>
        <source>Initialization of user information failure</source>
        <translation>Initialization of user information failure</translation>
    </message>
    <message>
        <source>Users do not have second stream</source>
        <translation>Users do not have second stream</translation>
    </message>
    <message>
        <source>Authorized moderator failed</source>
        <translation>Authorized moderator failed</translation>
    </message>
    <message>
        <source>Moderator has already exist</source>
        <translation>Moderator has already exist</translation>
    </message>
    <message>
        <source>Moderator password error</source>
        <translation>Moderator password error</translation>
    </message>
    <message>
        <source>Moderator is sharing screen</source>
        <translation>Moderator is sharing screen</translation>
    </message>
    <message>
        <source>Moderator is sharing whiteboard</source>
        <translation>Moderator is sharing whiteboard</translation>
    </message>
    <message>
        <source>Conference resource is full</source>
        <translation>Conference resource is full</translation>
    </message>
    <message>
        <source>Conference is unavailable</source>
        <translation>Conference is unavailable</translation>
    </message>
    <message>
        <source>Conference is closing,please waiting</source>
        <translation>Conference is closing,please waiting</translation>
    </message>
    <message>
        <source>This operation will modify the participant's main audio switch, whether to continue</source>
        <translation>This operation will modify the participant's main audio switch, whether to continue</translation>
    </message>
    <message>
        <source>This operation will modify the attendees video switch, whether to continue</source>
        <translation>This operation will modify the attendees video switch, whether to continue</translation>
    </message>
    <message>
        <source>This operation will grant the host moderator permission, whether to continue</source>
        <translation>This operation will grant the host moderator permission, whether to continue</translation>
    </message>
    <message>
        <source>This operation will kick the participant out of the room, whether to continue</source>
        <translation>This operation will kick the participant out of the room, whether to continue</translation>
    </message>
    <message>
        <source>No permission to cancel after host mute</source>
        <translation>No permission to cancel after host mute</translation>
    </message>
    <message>
        <source>Screen sharing, you can not perform permission transfer operations</source>
        <translation>Screen sharing, you can not perform permission transfer operations</translation>
    </message>
    <message>
        <source>Whether to close whiteboard</source>
        <translation>Whether to close whiteboard</translation>
    </message>
    <message>
        <source>Whether to close screen sharing</source>
        <translation>Whether to close screen sharing</translation>
    </message>
    <message>
        <source>Whether to close record</source>
        <translation>Whether to close record</translation>
    </message>
    <message>
        <source>Current display mode does not support screen sharing</source>
        <translation>Current display mode does not support screen sharing</translation>
    </message>
    <message>
        <source>Can not change display mode when screen sharing</source>
        <translation>Can not change display mode when screen sharing</translation>
    </message>
    <message>
        <source>Can not transfer moderator to sip</source>
        <translation>Can not transfer moderator to sip</translation>
    </message>
    <message>
        <source>Can not screen share when video muted</source>
        <translation>Can not screen share when video muted</translation>
    </message>
    <message>
        <source>Can not screen share when share whitebord</source>
        <translation>Can not screen share when share whitebord</translation>
    </message>
    <message>
        <source>Can not share whitebord when screen sharing</source>
        <translation>Can not share whitebord when screen sharing</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Network error</translation>
    </message>
    <message>
        <source>Lost morderator,conference will be close in 5 mins</source>
        <translation>Lost morderator,conference will be close in 5 mins</translation>
    </message>
    <message>
        <source>Video input device not detected</source>
        <translation>Video input device not detected</translation>
    </message>
    <message>
        <source>Audio input device not detected</source>
        <translation>Audio input device not detected</translation>
    </message>
    <message>
        <source>Audio output device not detected</source>
        <translation>Audio output device not detected</translation>
    </message>
    <message>
        <source>Video output device not detected,whether to join using single voice</source>
        <translation>Video output device not detected,whether to join using single voice</translation>
    </message>
    <message>
        <source>Video output device not detected,whether to join conference</source>
        <translation>Video output device not detected,whether to join conference</translation>
    </message>
    <message>
        <source>Video and audio device not detected</source>
        <translation>Video and audio device not detected</translation>
    </message>
    <message>
        <source>Audio device not detected</source>
        <translation>Audio device not detected</translation>
    </message>
    <message>
        <source>Video input device is occupied</source>
        <translation>Video input device is occupied</translation>
    </message>
    <message>
        <source>Call sip error</source>
        <translation>Call sip error</translation>
    </message>
    <message>
        <source>Call phone number error</source>
        <translation>Call phone number error</translation>
    </message>
    <message>
        <source>Update failed, Pleace check the network</source>
        <translation>Update failed, Pleace check the network</translation>
    </message>
    <message>
        <source>Set up successfully, restart and take effect.</source>
        <translation>Set up successfully, restart and take effect.</translation>
    </message>
    <message>
        <source>Screen share failed, please choose again</source>
        <translation>Screen share failed, please choose again</translation>
    </message>
    <message>
        <source>Server address is null</source>
        <translation>Server address is null</translation>
    </message>
    <message>
        <source>Password is null</source>
        <translation>Password is null</translation>
    </message>
    <message>
        <source>Get contact list error</source>
        <translation>Get contact list error</translation>
    </message>
    <message>
        <source>Moderator kicks you out from conference</source>
        <translation>Moderator kicks you out from conference</translation>
    </message>
    <message>
        <source>No available input devices are found</source>
        <translation>No available input devices are found</translation>
    </message>
    <message>
        <source>The other refused to invite</source>
        <translation>The other refused to invite</translation>
    </message>
    <message>
        <source>The caller has hung up</source>
        <translation>The caller has hung up</translation>
    </message>
    <message>
        <source>The call has been processed on other devices</source>
        <translation>The call has been processed on other devices</translation>
    </message>
    <message>
        <source>The call failed and the other was busy</source>
        <translation>The call failed and the other was busy</translation>
    </message>
    <message>
        <source>The other side has no response</source>
        <translation>The other side has no response</translation>
    </message>
    <message>
        <source>Too less partipants in conferece,share failed</source>
        <translation>Too less partipants in conferece,share failed</translation>
    </message>
    <message>
        <source>Unkown Error</source>
        <translation>Unkown Error</translation>
    </message>
    <message>
        <source>,Error code:</source>
        <translation>,Error code:</translation>
    </message>
</context>
</TS>
