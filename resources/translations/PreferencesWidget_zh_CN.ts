<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>PreferencesWidget</name>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音频</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Recording</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>Auto start at the start of the computer</source>
        <translation>开机时自动启动</translation>
    </message>
    <message>
        <source>Automatic logon</source>
        <translation>自动登录</translation>
    </message>
    <message>
        <source>Automatically enter full screen mode when you start or join the meeting</source>
        <translation>开始或加入会议时自动进入全屏模式</translation>
    </message>
    <message>
        <source>Automatic mute when joining the meeting</source>
        <translation>加入会议时自动静音</translation>
    </message>
    <message>
        <source>Close the camera when joining the meeting</source>
        <translation>加入会议时关闭摄像头</translation>
    </message>
    <message>
        <source>Display the offline contacts</source>
        <translation>显示离线联系人</translation>
    </message>
    <message>
        <source>Speaker</source>
        <translation>扬声器</translation>
    </message>
    <message>
        <source>Test Speaker</source>
        <translation>测试扬声器</translation>
    </message>
    <message>
        <source>Output Level :</source>
        <translation>输出级别：</translation>
    </message>
    <message>
        <source>Output Volume :</source>
        <translation>输出音量：</translation>
    </message>
    <message>
        <source>Micphone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Please speak to your microphone.If you can't hear yout voice,select a different microphone.  </source>
        <translation>请对着麦克风说话。如果听不到您的声音，请选择其他麦克风。</translation>
    </message>
    <message>
        <source>Test Micphone</source>
        <translation>测试麦克风</translation>
    </message>
    <message>
        <source>Input Level :</source>
        <translation>输入级别：</translation>
    </message>
    <message>
        <source>Input Volume :</source>
        <translation>输入音量：</translation>
    </message>
    <message>
        <source>Automatically adjust microphone</source>
        <translation>自动调节麦克风</translation>
    </message>
    <message>
        <source>Camera : </source>
        <translation>摄像头：</translation>
    </message>
    <message>
        <source>Video input device is occupied</source>
        <translation>视频输入设备被占用</translation>
    </message>
</context>
</TS>
