<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ReservationMeetWidget</name>
    <message>
        <source>Reservation Meeting</source>
        <translation>预约会议</translation>
    </message>
    <message>
        <source>Meeting Subject :</source>
        <translation>会议主题：</translation>
    </message>
    <message>
        <source>StartTime : </source>
        <translation>开始时间：</translation>
    </message>
    <message>
        <source>Duration : </source>
        <translation>会议时长：</translation>
    </message>
    <message>
        <source>hours</source>
        <translation>小时</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>Periodic Meeting</source>
        <translation>周期会议</translation>
    </message>
    <message>
        <source>daily</source>
        <translation>每天</translation>
    </message>
    <message>
        <source>weekly</source>
        <translation>每周</translation>
    </message>
    <message>
        <source>monthly</source>
        <translation>每月</translation>
    </message>
    <message>
        <source>EndTime :</source>
        <translation>结束日期：</translation>
    </message>
    <message>
        <source>Meeting Password :</source>
        <translation>会议密码：</translation>
    </message>
    <message>
        <source>Moderator Password :</source>
        <translation>主持人密码：</translation>
    </message>
    <message>
        <source>Max Video Number :</source>
        <translation>最大视频数：</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>可选</translation>
    </message>
    <message>
        <source>Auto Record</source>
        <translation>自动录制</translation>
    </message>
    <message>
        <source>Commit</source>
        <translation>提交</translation>
    </message>
    <message>
        <source> Reservation Meeting</source>
        <translation>的预约会议</translation>
    </message>
    <message>
        <source>Please input 4-8 digit password</source>
        <translation>请输入4-8位数字密码</translation>
    </message>
    <message>
        <source>Random Generation</source>
        <translation>随机生成</translation>
    </message>
    <message>
        <source>Subject contains special characters:</source>
        <translation>会议主题包含特殊字符：</translation>
    </message>
    <message>
        <source>Please set length time</source>
        <translation>请设置会议时长</translation>
    </message>
    <message>
        <source>No start time is left today, please choose another day</source>
        <translation>今天已没有可选的开始时间，请选择其他日期</translation>
    </message>
    <message>
        <source>Please choose a start time</source>
        <translation>请选择开始时间</translation>
    </message>
    <message>
        <source>%1 does not exist in the local time zone (the clocks change), please choose another time</source>
        <translation>%1 在本地时区不存在（时钟调整），请选择其他时间</translation>
    </message>
    <message>
        <source>The end day of a periodic meeting must be after its start day</source>
        <translation>周期会议的结束日期必须晚于开始日期</translation>
    </message>
</context>
</TS>
