<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Request timeout</source>
        <translation>请求超时</translation>
    </message>
    <message>
        <source>ID is null</source>
        <translation>ID 不能为空</translation>
    </message>
    <message>
        <source>JID is null</source>
        <translation>JID 不能为空</translation>
    </message>
    <message>
        <source>JID is illegal</source>
        <translation>JID 不合法</translation>
    </message>
    <message>
        <source>Authorized user JID is null</source>
        <translation>授权用户的 JID 不能为空</translation>
    </message>
    <message>
        <source>Authorized user JID is illegal</source>
        <translation>授权用户的 JID 不合法</translation>
    </message>
    <message>
        <source>Username is null</source>
        <translation>用户名不能为空</translation>
    </message>
    <message>
        <source>Passeord is null</source>
        <translation>密码不能为空</translation>
    </message>
    <message>
        <source>Nickname is null</source>
        <translation>昵称不能为空</translation>
    </message>
    <message>
        <source>Endpoint is null</source>
        <translation>终端标识不能为空</translation>
    </message>
    <message>
        <source>Client type is null</source>
        <translation>客户端类型不能为空</translation>
    </message>
    <message>
        <source>Domain is null</source>
        <translation>域名不能为空</translation>
    </message>
    <message>
        <source>Conference ID is null</source>
        <translation>会议 ID 不能为空</translation>
    </message>
    <message>
        <source>Conference number is null</source>
        <translation>会议号不能为空</translation>
    </message>
    <message>
        <source>Moderator password is null</source>
        <translation>主持人密码不能为空</translation>
    </message>
    <message>
        <source>Conference password is null</source>
        <translation>会议密码不能为空</translation>
    </message>
    <message>
        <source>Lock type is null</source>
        <translation>锁定类型不能为空</translation>
    </message>
    <message>
        <source>Lock type is illegal</source>
        <translation>锁定类型不合法</translation>
    </message>
    <message>
        <source>timestamp is illegal</source>
        <translation>时间戳不合法</translation>
    </message>
    <message>
        <source>Recorder server is null</source>
        <translation>录制服务器不能为空</translation>
    </message>
    <message>
        <source>Recorder rule is null</source>
        <translation>录制规则不能为空</translation>
    </message>
    <message>
        <source>Recorder JID is null</source>
        <translation>录制端 JID 不能为空</translation>
    </message>
    <message>
        <source>Recorder resource ID is null</source>
        <translation>录制资源 ID 不能为空</translation>
    </message>
    <message>
        <source>Extend time is illegal,less than 60 minutes</source>
        <translation>延长时间不合法，须少于 60 分钟</translation>
    </message>
    <message>
        <source>Count is null</source>
        <translation>数量不能为空</translation>
    </message>
    <message>
        <source>Count must be a number</source>
        <translation>数量必须是数字</translation>
    </message>
    <message>
        <source>Page must be a number</source>
        <translation>页码必须是数字</translation>
    </message>
    <message>
        <source>Page must be less than count</source>
        <translation>页码必须小于总数</translation>
    </message>
    <message>
        <source>Date format is illegal</source>
        <translation>日期格式不合法</translation>
    </message>
    <message>
        <source>Friend ID is null</source>
        <translation>好友 ID 不能为空</translation>
    </message>
    <message>
        <source>Friend nickname is null</source>
        <translation>好友昵称不能为空</translation>
    </message>
    <message>
        <source>Max video number is 9</source>
        <translation>视频路数最多为 9 路</translation>
    </message>
    <message>
        <source>video number out of resource</source>
        <translation>视频路数超出资源限制</translation>
    </message>
    <message>
        <source>Conference is not exist</source>
        <translation>会议不存在</translation>
    </message>
    <message>
        <source>Conference is Locked</source>
        <translation>会议已锁定</translation>
    </message>
    <message>
        <source>Focus is not found</source>
        <translation>未找到会议控制服务</translation>
    </message>
    <message>
        <source>Videobridget is not found</source>
        <translation>未找到视频桥服务</translation>
    </message>
    <message>
        <source>Conference password error</source>
        <translation>会议密码错误</translation>
    </message>
    <message>
        <source>No available Conference</source>
        <translation>没有可用的会议</translation>
    </message>
    <message>
        <source>Conference number is illegal</source>
        <translation>会议号不合法</translation>
    </message>
    <message>
        <source>Conference is unopened</source>
        <translation>会议尚未开启</translation>
    </message>
    <message>
        <source>User has already in Conference</source>
        <translation>用户已在会议中</translation>
    </message>
    <message>
        <source>The Conference has ended</source>
        <translation>会议已结束</translation>
    </message>
    <message>
        <source>Create or join Conference failure</source>
        <translation>创建或加入会议失败</translation>
    </message>
    <message>
        <source>No available Conference in the reservation time range</source>
        <translation>预约时间段内没有可用的会议</translation>
    </message>
    <message>
        <source>Conference endtime should be less than current time </source>
        <translation>会议结束时间应早于当前时间</translation>
    </message>
    <message>
        <source>Conference lock status error</source>
        <translation>会议锁定状态错误</translation>
    </message>
    <message>
        <source> Participants are required</source>
        <translation>请添加参会人</translation>
    </message>
    <message>
        <source>Joining conference failed</source>
        <translation>加入会议失败</translation>
    </message>
    <message>
        <source>Not receiving messages of joining conference</source>
        <translation>未收到加入会议的消息</translation>
    </message>
    <message>
        <source>Conference is not in progress</source>
        <translation>会议未在进行中</translation>
    </message>
    <message>
        <source>Conference room attendance limit or concurrent user number upper limit</source>
        <translation>会议室参会人数或并发用户数已达上限</translation>
    </message>
    <message>
        <source>You can enter the meeting 15 minutes before the meeting starts</source>
        <translation>会议开始前 15 分钟方可入会</translation>
    </message>
    <message>
        <source>The conference room is being closed, please wait later</source>
        <translation>会议室正在关闭，请稍后再试</translation>
    </message>
    <message>
        <source>The conference began immediately, can not be modified</source>
        <translation>会议即将开始，无法修改</translation>
    </message>
    <message>
        <source>The conference is not reserved, cannot be modified</source>
        <translation>该会议不是预约会议，无法修改</translation>
    </message>
    <message>
        <source>Resource error in conference room</source>
        <translation>会议室资源异常</translation>
    </message>
    <message>
        <source>Request failed</source>
        <translation>请求失败</translation>
    </message>
    <message>
        <source>Recorder is not exist</source>
        <translation>录制端不存在</translation>
    </message>
    <message>
        <source>Too less partipants in conferece,record failed</source>
        <translation>会议人数过少，录制失败</translation>
    </message>
    <message>
        <source>The upper limit of recorder</source>
        <translation>录制数量已达上限</translation>
    </message>
    <message>
        <source>The recorder storage is full</source>
        <translation>录制存储空间已满</translation>
    </message>
    <message>
        <source>Current user is not moderator</source>
        <translation>当前用户不是主持人</translation>
    </message>
    <message>
        <source>Conference has no moderator</source>
        <translation>会议没有主持人</translation>
    </message>
    <message>
        <source>Recorder is closing,please waiting</source>
        <translation>录制正在关闭，请稍候</translation>
    </message>
    <message>
        <source>Recoder rule error</source>
        <translation>录制规则错误</translation>
    </message>
    <message>
        <source>SIP number error</source>
        <translation>SIP 号码错误</translation>
    </message>
    <message>
        <source>Recorder has existed</source>
        <translation>录制端已存在</translation>
    </message>
    <message>
        <source>Recorder params error</source>
        <translation>录制参数错误</translation>
    </message>
    <message>
        <source>Recorder server is not exist</source>
        <translation>录制服务器不存在</translation>
    </message>
    <message>
        <source>Username or password error</source>
        <translation>用户名或密码错误</translation>
    </message>
    <message>
        <source>User status error</source>
        <translation>用户状态异常</translation>
    </message>
    <message>
        <source>User is not exist</source>
        <translation>用户不存在</translation>
    </message>
    <message>
        <source>Login failed</source>
        <translation>登录失败</translation>
    </message>
    <message>
        <source>User has logout</source>
        <translation>用户已退出登录</translation>
    </message>
    <message>
        <source>User has no authority</source>
        <translation>用户没有权限</translation>
    </message>
    <message>
        <source>User origin password error</source>
        <translation>原密码错误</translation>
    </message>
    <message>
        <source>Photo format is not supported</source>
        <translation>不支持该图片格式</translation>
    </message>
    <message>
        <source>Photo is too big</source>
        <translation>图片过大</translation>
    </message>
    <message>
        <source>Initialization of user information failure</source>
        <translation>用户信息初始化失败</translation>
    </message>
    <message>
        <source>Users do not have second stream</source>
        <translation>用户没有辅流</translation>
    </message>
    <message>
        <source>Authorized moderator failed</source>
        <translation>授予主持人权限失败</translation>
    </message>
    <message>
        <source>Moderator has already exist</source>
        <translation>主持人已存在</translation>
    </message>
    <message>
        <source>Moderator password error</source>
        <translation>主持人密码错误</translation>
    </message>
    <message>
        <source>Moderator is sharing screen</source>
        <translation>主持人正在共享屏幕</translation>
    </message>
    <message>
        <source>Moderator is sharing whiteboard</source>
        <translation>主持人正在共享白板</translation>
    </message>
    <message>
        <source>Conference resource is full</source>
        <translation>会议资源已满</translation>
    </message>
    <message>
        <source>Conference is unavailable</source>
        <translation>会议不可用</translation>
    </message>
    <message>
        <source>Conference is closing,please waiting</source>
        <translation>会议正在关闭，请稍候</translation>
    </message>
    <message>
        <source>This operation will modify the participant's main audio switch, whether to continue</source>
        <translation>此操作将更改该参会人的音频开关，是否继续？</translation>
    </message>
    <message>
        <source>This operation will modify the attendees video switch, whether to continue</source>
        <translation>此操作将更改该参会人的视频开关，是否继续？</translation>
    </message>
    <message>
        <source>This operation will grant the host moderator permission, whether to continue</source>
        <translation>此操作将把主持人权限授予该参会人，是否继续？</translation>
    </message>
    <message>
        <source>This operation will kick the participant out of the room, whether to continue</source>
        <translation>此操作将把该参会人移出会议室，是否继续？</translation>
    </message>
    <message>
        <source>No permission to cancel after host mute</source>
        <translation>主持人已将您静音，您无权取消</translation>
    </message>
    <message>
        <source>Screen sharing, you can not perform permission transfer operations</source>
        <translation>正在共享屏幕，无法转移主持人权限</translation>
    </message>
    <message>
        <source>Whether to close whiteboard</source>
        <translation>是否关闭白板？</translation>
    </message>
    <message>
        <source>Whether to close screen sharing</source>
        <translation>是否关闭屏幕共享？</translation>
    </message>
    <message>
        <source>Whether to close record</source>
        <translation>是否关闭录制？</translation>
    </message>
    <message>
        <source>Current display mode does not support screen sharing</source>
        <translation>当前显示模式不支持屏幕共享</translation>
    </message>
    <message>
        <source>Can not change display mode when screen sharing</source>
        <translation>屏幕共享期间无法切换显示模式</translation>
    </message>
    <message>
        <source>Can not transfer moderator to sip</source>
        <translation>无法将主持人权限转移给 SIP 终端</translation>
    </message>
    <message>
        <source>Can not screen share when video muted</source>
        <translation>视频已关闭，无法共享屏幕</translation>
    </message>
    <message>
        <source>Can not screen share when share whitebord</source>
        <translation>正在共享白板，无法共享屏幕</translation>
    </message>
    <message>
        <source>Can not share whitebord when screen sharing</source>
        <translation>正在共享屏幕，无法共享白板</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <source>Lost morderator,conference will be close in 5 mins</source>
        <translation>会议已无主持人，将在 5 分钟后关闭</translation>
    </message>
    <message>
        <source>Video input device not detected</source>
        <translation>未检测到视频输入设备</translation>
    </message>
    <message>
        <source>Audio input device not detected</source>
        <translation>未检测到音频输入设备</translation>
    </message>
    <message>
        <source>Audio output device not detected</source>
        <translation>未检测到音频输出设备</translation>
    </message>
    <message>
        <source>Video output device not detected,whether to join using single voice</source>
        <translation>未检测到视频设备，是否以纯语音方式入会？</translation>
    </message>
    <message>
        <source>Video output device not detected,whether to join conference</source>
        <translation>未检测到视频设备，是否继续入会？</translation>
    </message>
    <message>
        <source>Video and audio device not detected</source>
        <translation>未检测到音视频设备</translation>
    </message>
    <message>
        <source>Audio device not detected</source>
        <translation>未检测到音频设备</translation>
    </message>
    <message>
        <source>Video input device is occupied</source>
        <translation>摄像头已被占用</translation>
    </message>
    <message>
        <source>Call sip error</source>
        <translation>SIP 呼叫失败</translation>
    </message>
    <message>
        <source>Call phone number error</source>
        <translation>电话呼叫失败</translation>
    </message>
    <message>
        <source>Update failed, Pleace check the network</source>
        <translation>更新失败，请检查网络</translation>
    </message>
    <message>
        <source>Set up successfully, restart and take effect.</source>
        <translation>设置成功，重启后生效。</translation>
    </message>
    <message>
        <source>Screen share failed, please choose again</source>
        <translation>屏幕共享失败，请重新选择</translation>
    </message>
    <message>
        <source>Server address is null</source>
        <translation>服务器地址不能为空</translation>
    </message>
    <message>
        <source>Password is null</source>
        <translation>密码不能为空</translation>
    </message>
    <message>
        <source>Get contact list error</source>
        <translation>获取联系人列表失败</translation>
    </message>
    <message>
        <source>Moderator kicks you out from conference</source>
        <translation>主持人已将您移出会议</translation>
    </message>
    <message>
        <source>No available input devices are found</source>
        <translation>未找到可用的输入设备</translation>
    </message>
    <message>
        <source>The other refused to invite</source>
        <translation>对方拒绝了您的邀请</translation>
    </message>
    <message>
        <source>The caller has hung up</source>
        <translation>对方已挂断</translation>
    </message>
    <message>
        <source>The call has been processed on other devices</source>
        <translation>该呼叫已在其他设备上处理</translation>
    </message>
    <message>
        <source>The call failed and the other was busy</source>
        <translation>呼叫失败，对方忙线中</translation>
    </message>
    <message>
        <source>The other side has no response</source>
        <translation>对方无应答</translation>
    </message>
    <message>
        <source>Too less partipants in conferece,share failed</source>
        <translation>会议人数过少，共享失败</translation>
    </message>
    <message>
        <source>Unkown Error</source>
        <translation>未知错误</translation>
    </message>
    <message>
        <source>,Error code:</source>
        <translation>，错误码：</translation>
    </message>
</context>
</TS>
