<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>CliText</name>
    <message>
        <source>no such rule file: %1</source>
        <translation>规则文件不存在：%1</translation>
    </message>
    <message>
        <source>the rule file is empty: %1</source>
        <translation>规则文件是空的：%1</translation>
    </message>
    <message>
        <source>the rule file has %1 of its %2 lines; the later fields keep their defaults</source>
        <translation>规则文件只有 %1 行（应有 %2 行），其后的字段取默认值</translation>
    </message>
    <message>
        <source>--out needs a file name</source>
        <translation>--out 需要一个文件名</translation>
    </message>
    <message>
        <source>--kind is 序列 or 字符串, not %1</source>
        <translation>--kind 只能是 序列 或 字符串，不能是 %1</translation>
    </message>
    <message>
        <source>--data-number needs a number, not %1</source>
        <translation>--data-number 需要一个数字，不能是 %1</translation>
    </message>
    <message>
        <source>  --kind KIND        序列 (series lines, the default) or 字符串 (string lines)
  --data-number N    data number of string lines (default: the settings&apos; 数据id of the data
                     source, else the N of &quot;【N】&quot; in the data source, else [设置] 数据号, else 99)
  --data-name NAME   data name of string lines (default: the settings&apos; 数据号 of the data
                     source; string lines need one)
  --out FILE         write the record lines to FILE (code page 936, CR LF) instead</source>
        <translation>  --kind 类型        序列（序列记录行，默认）或 字符串（字符串记录行）
  --data-number N    字符串记录行的数据号（默认：设置中该数据源的 数据id，否则数据源中“【N】”的 N，
                     否则 [设置] 数据号，否则 99）
  --data-name 名称   字符串记录行的数据名（默认：设置中该数据源的 数据号；字符串记录行必须有数据名）
  --out 文件         把记录行写入该文件（代码页 936，CR LF），而不是输出到屏幕</translation>
    </message>
    <message>
        <source>the rule has no data source</source>
        <translation>规则没有数据源</translation>
    </message>
    <message>
        <source>the source text is empty</source>
        <translation>源码为空</translation>
    </message>
    <message>
        <source>the list separator does not occur in the source</source>
        <translation>源码中没有列表分隔符</translation>
    </message>
    <message>
        <source>string data needs a data name (--data-name)</source>
        <translation>字符串数据需要数据名（--data-name）</translation>
    </message>
    <message>
        <source>no list item gave a six-digit code and a usable time or string</source>
        <translation>没有一个列表项给出六位代码和可用的时间或字符</translation>
    </message>
    <message>
        <source>no record lines: %1</source>
        <translation>没有生成记录行：%1</translation>
    </message>
    <message>
        <source>%1: not a store file (expected a .Dat, .oth or .str file)</source>
        <translation>%1：不是数据文件（应为 .Dat、.oth 或 .str 文件）</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1：文件不存在</translation>
    </message>
    <message>
        <source>%1: not a file</source>
        <translation>%1：不是文件</translation>
    </message>
    <message>
        <source>%1: size %2 bytes is not a whole number of %3-byte records</source>
        <translation>%1：大小 %2 字节不是 %3 字节记录的整数倍</translation>
    </message>
    <message>
        <source>stopped before all files were imported</source>
        <translation>已停止，部分文件未导入</translation>
    </message>
    <message>
        <source>option %1 needs a value</source>
        <translation>选项 %1 需要一个值</translation>
    </message>
    <message>
        <source>option %1 needs a non-empty value</source>
        <translation>选项 %1 的值不能为空</translation>
    </message>
    <message>
        <source>unknown option: %1</source>
        <translation>未知选项：%1</translation>
    </message>
    <message>
        <source>unexpected argument: %1 (input files go after --series, --string or --unrelated)</source>
        <translation>多余的参数：%1（输入文件应写在 --series、--string 或 --unrelated 之后）</translation>
    </message>
    <message>
        <source>option --workers needs a whole number of at least 1: %1</source>
        <translation>选项 --workers 需要不小于 1 的整数：%1</translation>
    </message>
    <message>
        <source>missing --root DIR (the DZH installation directory)</source>
        <translation>缺少 --root 目录（大智慧的安装目录）</translation>
    </message>
    <message>
        <source>missing FILE</source>
        <translation>缺少文件</translation>
    </message>
    <message>
        <source>dump takes exactly one FILE</source>
        <translation>dump 只接受一个文件</translation>
    </message>
    <message>
        <source>unexpected argument: %1 (the rule file goes after --rule)</source>
        <translation>多余的参数：%1（规则文件应写在 --rule 之后）</translation>
    </message>
    <message>
        <source>missing --rule FILE.qov</source>
        <translation>缺少 --rule 文件.qov</translation>
    </message>
    <message>
        <source>missing command</source>
        <translation>缺少命令</translation>
    </message>
    <message>
        <source>unknown command: %1</source>
        <translation>未知命令：%1</translation>
    </message>
    <message>
        <source>usage: lumenra-cli dump FILE

Prints a store file: for .Dat and .oth one line per record (seconds TAB yyyy-mm-dd hh:mm:ss TAB value),
for .str one line per record (code TAB text).
Exit status: 0 printed, 2 not a readable store file or usage error.
</source>
        <translation>用法：lumenra-cli dump 文件

显示一个数据文件：.Dat 和 .oth 每条记录一行（秒数 TAB yyyy-mm-dd hh:mm:ss TAB 数值），
.str 每条记录一行（代码 TAB 文字）。
退出码：0 已显示，2 不是可读的数据文件或用法错误。
</translation>
    </message>
    <message>
        <source>usage: lumenra-cli collect --rule FILE.qov [--source] [--program-dir DIR]
                           [--kind 序列|字符串] [--data-number N] [--data-name NAME] [--out FILE]

Runs the collection of a rule file: line 0 is the data source (a local file, or a web task
&quot;【remark】address&quot; with its pre-collection, [页码], [预采集] and date variables), lines 1 to 28
the rule fields. Then runs the test import over the source and prints its record lines on
standard output, one per line, in order; failure lines and messages go to standard error.

  --source           print the collected source text instead (UTF-8)
  --rule FILE.qov    the rule file
  --program-dir DIR  the folder of the settings, odl.ini and run.log (default: the folder
                     of this program); relative local data sources are taken in it
</source>
        <translation>用法：lumenra-cli collect --rule 文件.qov [--source] [--program-dir 目录]
                           [--kind 序列|字符串] [--data-number N] [--data-name 名称] [--out 文件]

按规则文件采集：第 0 行是数据源（本地文件，或网络任务“【备注】网址”，可带预采集、
[页码]、[预采集] 和时间变量），第 1 至 28 行是规则字段。然后对源码做测试导入，
把记录行按顺序逐行输出到标准输出；失败记录和提示信息输出到标准错误。

  --source           改为输出采集到的源码（UTF-8）
  --rule 文件.qov    规则文件
  --program-dir 目录 设置文件、odl.ini 和 run.log 所在的文件夹（默认：本程序所在的文件夹）；
                     相对路径的本地数据源也在这里查找
</translation>
    </message>
    <message>
        <source>Exit status: 0 collected (with --source) or at least one record line built, 1 rule file
unreadable, the fetch failed or no record line, 2 usage error.
</source>
        <translation>退出码：0 已采集（--source）或至少生成一条记录行，1 规则文件不可读、采集失败或没有记录行，
2 用法错误。
</translation>
    </message>
    <message>
        <source>usage: lumenra-cli COMMAND [OPTIONS]

Commands:
  import   import text files into the DZH custom-data store
  dump     print the records of a store file (.Dat, .oth, .str)
  tdx      TDX (通达信) data items, signal files and user blocks (lumenra-cli tdx --help)
  collect  run a collection rule and print its record lines (or, with --source, the source text)
  help     show this text (lumenra-cli help import, lumenra-cli help dump)

</source>
        <translation>用法：lumenra-cli 命令 [选项]

命令：
  import   把文本文件导入大智慧的自定义数据
  dump     显示一个数据文件（.Dat、.oth、.str）的记录
  tdx      通达信的自定义数据项、信号文件和用户板块（lumenra-cli tdx --help）
  collect  按采集规则采集并输出记录行（加 --source 时输出源码）
  help     显示本说明（lumenra-cli help import、lumenra-cli help dump）

</translation>
    </message>
    <message>
        <source>no data items: %1 does not exist</source>
        <translation>没有数据项：%1 不存在</translation>
    </message>
    <message>
        <source>missing --name NAME</source>
        <translation>缺少 --name 数据名</translation>
    </message>
    <message>
        <source>--type must be series or string</source>
        <translation>--type 只能是 series 或 string</translation>
    </message>
    <message>
        <source>missing --number N</source>
        <translation>缺少 --number 数据号</translation>
    </message>
    <message>
        <source>--number takes a whole number 1 to 65535</source>
        <translation>--number 需要 1 至 65535 的整数</translation>
    </message>
    <message>
        <source>warning: data number %1 is not in datacfg.dat; create it with &quot;lumenra-cli tdx create&quot;</source>
        <translation>注意：datacfg.dat 中没有数据号 %1；请用“lumenra-cli tdx create”创建</translation>
    </message>
    <message>
        <source>missing tdx command</source>
        <translation>缺少通达信命令</translation>
    </message>
    <message>
        <source>unknown tdx command: %1</source>
        <translation>未知的通达信命令：%1</translation>
    </message>
    <message>
        <source>unexpected argument: %1</source>
        <translation>多余的参数：%1</translation>
    </message>
    <message>
        <source>missing --program-dir DIR (the TDX directory)</source>
        <translation>缺少 --program-dir 目录（通达信的目录）</translation>
    </message>
    <message>
        <source>missing --root DIR (the TDX directory)</source>
        <translation>缺少 --root 目录（通达信的目录）</translation>
    </message>
    <message>
        <source>Press Enter to exit.</source>
        <translation>按回车键退出</translation>
    </message>
    <message>
        <source>--create-store imports there all the same</source>
        <translation>加 --create-store 仍在该目录导入（在其中新建数据存放位置）</translation>
    </message>
    <message>
        <source>usage: lumenra-cli import --root DIR [--series FILE]... [--string FILE]... [--unrelated FILE]... [--sync]
                         [--workers N] [--create-store]

Imports tab-separated text files into the DZH custom-data store under DIR\USERDATA\SelfData.
Each file is imported under its base name (the file name up to its first &quot;.&quot;).
Related series go first, then string data, then unrelated series, whatever the option order.

  --root DIR         the DZH installation directory
  --series FILE      related series:   code TAB date TAB value   -&gt; {name}\{market}{digits}.Dat
  --string FILE      string data:      code TAB text             -&gt; {name}.str
  --unrelated FILE   unrelated series: date TAB value            -&gt; {name}.oth
  --sync             force every store file to disk before it replaces the old one
  --workers N        use at most N threads (default: one per core)
  --create-store     import even when DIR holds no USERDATA folder (a new store is made there)

Lines that cannot be read (a code without market letters, a value that is no number, ...) are
skipped and named in the log. Files may be code page 936, UTF-8 or UTF-16, with CR LF, LF or CR
line ends, tab- or comma-separated.
The operation log goes to standard output, messages to standard error.
Exit status: 0 every file imported, 1 some file failed, was missing or stored no record,
2 usage error or DIR is no DZH installation.
</source>
        <translation>用法：lumenra-cli import --root 目录 [--series 文件]... [--string 文件]... [--unrelated 文件]... [--sync]
                         [--workers N] [--create-store]

把制表符分隔的文本文件导入“目录\USERDATA\SelfData”下的大智慧自定义数据。
每个文件以它的文件名（第一个“.”之前的部分）作为数据名导入。
不论选项的顺序，先导入序列数据，再导入字符串数据，最后导入无关序列数据。

  --root 目录        大智慧的安装目录
  --series 文件      序列数据：    代码 TAB 日期 TAB 数值   -&gt; {数据名}\{市场}{代码}.Dat
  --string 文件      字符串数据：  代码 TAB 文字            -&gt; {数据名}.str
  --unrelated 文件   无关序列数据：日期 TAB 数值            -&gt; {数据名}.oth
  --sync             每个数据文件先写入磁盘，再替换旧文件
  --workers N        最多使用 N 个线程（默认：每个处理器核心一个）
  --create-store     目录中没有 USERDATA 文件夹时也导入（在其中新建数据存放位置）

无法读取的行（代码没有市场字母、数值不是数字等）不导入，并在操作记录中列出。
文件可以是代码页 936、UTF-8 或 UTF-16 编码，CR LF、LF 或 CR 换行，以 TAB 或逗号分隔。
操作记录输出到标准输出，提示信息输出到标准错误。
退出码：0 全部文件导入成功，1 有文件失败、不存在或没有写入任何记录，
2 用法错误或目录不是大智慧的安装目录。
</translation>
    </message>
    <message>
        <source>usage: lumenra-cli tdx list --root DIR
       lumenra-cli tdx create --root DIR --name NAME --type series|string [--number N]
       lumenra-cli tdx import --root DIR --number N FILE...
       lumenra-cli tdx blocks --program-dir DIR

TDX (通达信) tools. DIR is the TDX installation directory (the one holding T0002).
  list     the data items of T0002\signals\datacfg.dat: number TAB type TAB name
  create   registers a new data item (copy of datacfg.dat first, checked afterwards) and
           prints its number; without --number the first free one of 1 to 9999
  import   merges related-series files (code TAB date TAB value) into the signal files
           T0002\signals\signals_user_N\&lt;market&gt;_&lt;code&gt;.dat, one record per date
  blocks   the user blocks of T0002\blocknew: name TAB file TAB codes
TDX reads new data only after it is restarted.
Exit status: 0 done, 1 failed (a file failed, was missing or stored no record, a name or number
taken), 2 usage error or DIR is no TDX installation.
</source>
        <translation>用法：lumenra-cli tdx list --root 目录
      lumenra-cli tdx create --root 目录 --name 数据名 --type series|string [--number N]
      lumenra-cli tdx import --root 目录 --number N 文件...
      lumenra-cli tdx blocks --program-dir 目录

通达信工具。目录是通达信的安装目录（其中有 T0002）。
  list     列出 T0002\signals\datacfg.dat 中的数据项：数据号 TAB 类型 TAB 数据名
  create   新建一个数据项（先复制 datacfg.dat，写后检查）并显示它的数据号；
           不带 --number 时取 1 至 9999 中第一个未用的数据号
  import   把序列数据文件（代码 TAB 日期 TAB 数值）合并到信号文件
           T0002\signals\signals_user_N\&lt;市场&gt;_&lt;代码&gt;.dat，每个日期一条记录
  blocks   列出 T0002\blocknew 中的用户板块：板块名 TAB 文件 TAB 代码
通达信重新启动后才能读取新数据。
退出码：0 完成，1 失败（有文件失败、不存在或没有写入任何记录，数据名或数据号已被使用），
2 用法错误或目录不是通达信的安装目录。
</translation>
    </message>
</context>
</TS>
