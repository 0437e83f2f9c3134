<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TVuvirOvuzM</name>
    <message>
        <source>所有文件[*.*]|*.*</source>
        <translation>All files [*.*]|*.*</translation>
    </message>
    <message>
        <source>所有文件[*.*]|*.*|TXT文本[*.TXT]|*.txt</source>
        <translation>All files [*.*]|*.*|Text files [*.TXT]|*.txt</translation>
    </message>
    <message>
        <source>    请先点击[创建]按钮建立一个随机内容的密匙文件，文件的解密加密都需要密匙文件，请一定谨慎保存。最好每个想加密的文件使用单独密匙。即使密匙文件丢失，您加密过的文件也并不意味着将被破解，它只表示您也将不能知道这些文件是什么内容！</source>
        <translation>    First press [Create...] to make a key file of random bytes. Encrypting and decrypting both need it, so keep it safe. Best use a key of its own for each file. A lost key does not mean your files can be broken, only that you can no longer read them either!</translation>
    </message>
    <message>
        <source>Zandrelv1.2 保存为：</source>
        <translation>Zandrelv1.2 Save as:</translation>
    </message>
    <message>
        <source>Zandrelv1.2 打开文件：</source>
        <translation>Zandrelv1.2 Open file:</translation>
    </message>
    <message>
        <source>创建密匙文件</source>
        <translation>Create a key file</translation>
    </message>
    <message>
        <source>加密或解密文件</source>
        <translation>Encrypt or decrypt a file</translation>
    </message>
    <message>
        <source>创建密匙文件相关操作。</source>
        <translation>Creating a key file.</translation>
    </message>
    <message>
        <source>加密或解密文件相关操作。</source>
        <translation>Encrypting or decrypting a file.</translation>
    </message>
    <message>
        <source>创建...</source>
        <translation>Create...</translation>
    </message>
    <message>
        <source>创建随机KEY文件</source>
        <translation>Create a random key file</translation>
    </message>
    <message>
        <source>改变这个随机数(在这里双击鼠标)：</source>
        <translation>Start number (double-click here):</translation>
    </message>
    <message>
        <source>此选项加密时使用</source>
        <translation>Used when encrypting</translation>
    </message>
    <message>
        <source>开始加密</source>
        <translation>Encrypt</translation>
    </message>
    <message>
        <source>您想要加密或解密的文件(在这里双击鼠标)：</source>
        <translation>File to encrypt or decrypt (double-click here):</translation>
    </message>
    <message>
        <source>打开一个密匙文件(在这里双击鼠标)：</source>
        <translation>Key file to open (double-click here):</translation>
    </message>
    <message>
        <source>输出的文件(在这里双击鼠标)：</source>
        <translation>Output file (double-click here):</translation>
    </message>
    <message>
        <source>开始解密</source>
        <translation>Decrypt</translation>
    </message>
    <message>
        <source>加密或解密进度。</source>
        <translation>Encryption or decryption progress.</translation>
    </message>
    <message>
        <source>&amp;H.帮助</source>
        <translation>&amp;H.Help</translation>
    </message>
    <message>
        <source>关于...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>查看其它软件...</source>
        <translation>Other software...</translation>
    </message>
    <message>
        <source>荣誉榜...</source>
        <translation>Hall of fame...</translation>
    </message>
    <message>
        <source>联系我...</source>
        <translation>Contact me...</translation>
    </message>
    <message>
        <source>战略合作...</source>
        <translation>Partners...</translation>
    </message>
    <message>
        <source>公益广告...</source>
        <translation>Public service notices...</translation>
    </message>
    <message>
        <source>简介...</source>
        <translation>Introduction...</translation>
    </message>
    <message>
        <source>操作指南...</source>
        <translation>User guide...</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>&amp;A.关于</source>
        <translation>&amp;A.About</translation>
    </message>
    <message>
        <source>&amp;S.Korvane软件</source>
        <translation>&amp;S.Korvane Software</translation>
    </message>
    <message>
        <source>&amp;E.退出</source>
        <translation>&amp;E.Exit</translation>
    </message>
    <message>
        <source>密匙文件[*.KEY]|*.key</source>
        <translation>Key files [*.KEY]|*.key</translation>
    </message>
    <message>
        <source>出错：</source>
        <translation>Error:</translation>
    </message>
    <message>
        <source>加密异常！</source>
        <translation>Encryption failed!</translation>
    </message>
    <message>
        <source>解密异常！</source>
        <translation>Decryption failed!</translation>
    </message>
    <message>
        <source>密匙文件错误！</source>
        <translation>No key file chosen!</translation>
    </message>
    <message>
        <source>输入文件错误！</source>
        <translation>No input file chosen!</translation>
    </message>
    <message>
        <source>输出文件错误！</source>
        <translation>No output file chosen!</translation>
    </message>
    <message>
        <source>没有找到密匙文件！</source>
        <translation>The key file was not found!</translation>
    </message>
    <message>
        <source>没有找到要加密的文件！</source>
        <translation>The input file was not found!</translation>
    </message>
    <message>
        <source>输出文件不能与输入文件相同！</source>
        <translation>The output file cannot be the input file!</translation>
    </message>
    <message>
        <source>创建密匙文件失败！</source>
        <translation>Creating the key file failed!</translation>
    </message>
    <message>
        <source>
备份文件 &quot;%1&quot; 已经存在，不能再备份密匙文件。</source>
        <translation>
The backup file &quot;%1&quot; already exists: the key file cannot be backed up.</translation>
    </message>
    <message>
        <source>加密</source>
        <translation>Encryption</translation>
    </message>
    <message>
        <source>解密</source>
        <translation>Decryption</translation>
    </message>
    <message>
        <source>已完成%1</source>
        <translation>%1 finished</translation>
    </message>
    <message>
        <source>已取消%1</source>
        <translation>%1 cancelled</translation>
    </message>
    <message>
        <source>文件监督：</source>
        <translation>File check:</translation>
    </message>
    <message>
        <source>正在%1……完成后关闭窗口，按 Esc 键立即取消</source>
        <translation>%1 running... the window closes when done, Esc cancels now</translation>
    </message>
    <message>
        <source>正在%1……按 Esc 键取消</source>
        <translation>%1 running... press Esc to cancel</translation>
    </message>
    <message>
        <source>《Zandrel》是一个系列，支持对Windows系统所有文件的加密/解密！</source>
        <translation>Zandrel is a series that encrypts and decrypts every kind of file on Windows!</translation>
    </message>
    <message>
        <source> （如：*.AVI;*.DAT;*.MP3;*.HTM;*.TXT;*.EXE;*.COM;*.BMP;*.JPG;*.GIF...）</source>
        <translation> (such as *.AVI;*.DAT;*.MP3;*.HTM;*.TXT;*.EXE;*.COM;*.BMP;*.JPG;*.GIF...)</translation>
    </message>
    <message>
        <source>文件 &quot;%1&quot; 不存在！</source>
        <translation>The file &quot;%1&quot; does not exist!</translation>
    </message>
    <message>
        <source>Zandrelv1.2 文件监督：帮助失败！</source>
        <translation>Zandrelv1.2 File check: no help!</translation>
    </message>
    <message>
        <source>%1失败：%2</source>
        <translation>%1 failed: %2</translation>
    </message>
    <message>
        <source>输出文件名已被占用</source>
        <translation>the output file&apos;s name is taken</translation>
    </message>
    <message>
        <source>原输出文件无法改名为备份文件</source>
        <translation>the earlier output cannot be renamed to its backup</translation>
    </message>
    <message>
        <source>无法创建输出文件</source>
        <translation>the output file cannot be created</translation>
    </message>
    <message>
        <source>无法写入输出文件</source>
        <translation>the output file cannot be written</translation>
    </message>
    <message>
        <source>输出文件夹不存在</source>
        <translation>the output folder does not exist</translation>
    </message>
    <message>
        <source>无法恢复原来的输出文件和备份文件</source>
        <translation>the earlier output and its backup cannot be put back</translation>
    </message>
    <message>
        <source>密匙文件不存在</source>
        <translation>the key file does not exist</translation>
    </message>
    <message>
        <source>密匙文件格式错误</source>
        <translation>the key file is not a valid key</translation>
    </message>
    <message>
        <source>输入文件不存在</source>
        <translation>the input file does not exist</translation>
    </message>
    <message>
        <source>输入文件不是有效的密文</source>
        <translation>the input file is not a valid cipher text</translation>
    </message>
    <message>
        <source>输入文件中有密匙里没有的字节</source>
        <translation>the input holds a byte that the key lacks</translation>
    </message>
    <message>
        <source>文件正被另一个操作使用</source>
        <translation>a file is in use by another operation</translation>
    </message>
    <message>
        <source>没有访问文件的权限</source>
        <translation>no permission to access the file</translation>
    </message>
    <message>
        <source>密匙文件不是普通文件</source>
        <translation>the key file is not a regular file</translation>
    </message>
    <message>
        <source>输入文件不是普通文件</source>
        <translation>the input file is not a regular file</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>not enough disk space</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>输入文件在读取时被改变</source>
        <translation>the input file changed while it was read</translation>
    </message>
    <message>
        <source>内存不足</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>unknown error</translation>
    </message>
</context>
<context>
    <name>Tgywm</name>
    <message>
        <source>关于 Zandrel</source>
        <translation>About Zandrel</translation>
    </message>
    <message>
        <source>Korvane软件实验室</source>
        <translation>Korvane Software Lab</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>简体中文v1.2</source>
        <translation>English v1.2</translation>
    </message>
    <message>
        <source>自由绿色</source>
        <translation>Free, no install</translation>
    </message>
    <message>
        <source>免费使用与传播</source>
        <translation>Free to use and share</translation>
    </message>
    <message>
        <source>Korvane软件·开发组</source>
        <translation>Korvane Software team</translation>
    </message>
    <message>
        <source>    尽管有一种境界永远不能达到，因为这个世界有太多的偶然，太多的无奈，太多的不理解......但我相信有了真诚，梦想将不再遥远！</source>
        <translation>    Some places can never be reached, for the world holds so much chance, helplessness and misunderstanding... but I believe that with sincerity, dreams are no longer far away!</translation>
    </message>
    <message>
        <source>本机物理内存：</source>
        <translation>Physical memory:</translation>
    </message>
    <message>
        <source>已经使用：</source>
        <translation>In use:</translation>
    </message>
</context>
</TS>
