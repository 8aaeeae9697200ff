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
        <source>--kind is 序列 or 字符串, not %1</source>
        <translation>--kind 只能是 序列 或 字符串，不能是 %1</translation>
    </message>
    <message>
        <source>--data-number needs a number, not %1</source>
        <translation>--data-number 需要一个数字，不能是 %1</translation>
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
        <source>Exit status: 0 collected (with --source) or at least one record line built, 1 rule file
unreadable, the fetch failed or no record line, 2 usage error.
</source>
        <translation>退出码：0 已采集（--source）或至少生成一条记录行，1 规则文件不可读、采集失败或没有记录行，
2 用法错误。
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
        <source>--pages takes FROM-TO, two page numbers with FROM not above TO, not %1</source>
        <translation>--pages 需要 起始页-结束页（两个页码，起始页不大于结束页），不能是 %1</translation>
    </message>
    <message>
        <source>  --kind KIND        序列 (series lines, the default) or 字符串 (string lines)
  --data-number N    data number of string lines (default: the settings&apos; 数据id of the data
                     source, else the N of &quot;【N】&quot; in the data source, else [设置] 数据号, else 99)
  --data-name NAME   data name of string lines (default: the settings&apos; 数据号 of the data
                     source; string lines need one)
  --out FILE         write the record lines to FILE (code page 936, CR LF) instead
  --pages FROM-TO    collect pages FROM to TO (in steps of the rule&apos;s 间隔页码) instead of
                     the rule&apos;s 起点页码 to 终点页码; at most 1000 pages a run</source>
        <translation>  --kind 类型        序列（序列记录行，默认）或 字符串（字符串记录行）
  --data-number N    字符串记录行的数据号（默认：设置中该数据源的 数据id，否则数据源中“【N】”的 N，
                     否则 [设置] 数据号，否则 99）
  --data-name 名称   字符串记录行的数据名（默认：设置中该数据源的 数据号；字符串记录行必须有数据名）
  --out 文件         把记录行写入该文件（代码页 936，CR LF），而不是输出到屏幕
  --pages 起-止      采集第 起 至 止 页（按规则的 间隔页码 递增），代替规则的 起点页码 至 终点页码；
                     每次最多 1000 页</translation>
    </message>
    <message>
        <source>usage: lumenra-cli collect --rule FILE.qov [--source] [--program-dir DIR]
                           [--kind 序列|字符串] [--data-number N] [--data-name NAME] [--out FILE]
                           [--pages FROM-TO]

Runs the collection of a rule file: line 0 is the data source (a local file, or a web task
&quot;【remark】address&quot; with its pre-collection, [页码], [预采集] and date variables; every page of
起点页码 to 终点页码 in steps of 间隔页码, each cut and filtered, a failed page reported), lines 1 to 28
the rule fields. Then runs the test import over the source and prints its record lines on
standard output, one per line, in order; failure lines and messages go to standard error.

  --source           print the collected source text instead (UTF-8)
  --rule FILE.qov    the rule file
  --program-dir DIR  the folder of the settings, odl.ini and run.log (default: the folder
                     of this program); relative local data sources are taken in it
</source>
        <translation>用法：lumenra-cli collect --rule 文件.qov [--source] [--program-dir 目录]
                           [--kind 序列|字符串] [--data-number N] [--data-name 名称] [--out 文件]
                           [--pages 起-止]

按规则文件采集：第 0 行是数据源（本地文件，或网络任务“【备注】网址”，可带预采集、
[页码]、[预采集] 和时间变量；从 起点页码 到 终点页码 按 间隔页码 逐页采集，每页各自截取和过滤，
失败的页另行报告），第 1 至 28 行是规则字段。然后对源码做测试导入，
把记录行按顺序逐行输出到标准输出；失败记录和提示信息输出到标准错误。

  --source           改为输出采集到的源码（UTF-8）
  --rule 文件.qov    规则文件
  --program-dir 目录 设置文件、odl.ini 和 run.log 所在的文件夹（默认：本程序所在的文件夹）；
                     相对路径的本地数据源也在这里查找
</translation>
    </message>
    <message>
        <source>no data name to import under (--name NAME, or --data-name)</source>
        <translation>没有导入用的数据名（用 --name NAME 或 --data-name 指定）</translation>
    </message>
    <message>
        <source>--import-tdx takes series lines only (the rule gives string lines)</source>
        <translation>--import-tdx 只接受序列记录（该规则给出的是字符串记录）</translation>
    </message>
    <message>
        <source>skipped record line %1</source>
        <translation>跳过记录行 %1</translation>
    </message>
    <message>
        <source>no record line to import</source>
        <translation>没有可以导入的记录行</translation>
    </message>
    <message>
        <source>no TDX data number (--data-number N): %1</source>
        <translation>没有通达信数据号（--data-number N）：%1</translation>
    </message>
    <message>
        <source>no temporary folder: %1</source>
        <translation>无法建立临时文件夹：%1</translation>
    </message>
    <message>
        <source>missing --name NAME (the data name)</source>
        <translation>缺少 --name NAME（数据名）</translation>
    </message>
    <message>
        <source>no data item %1 under %2</source>
        <translation>%2 下没有数据项 %1</translation>
    </message>
    <message>
        <source>%1 is of several kinds (%2): choose one with --kind</source>
        <translation>%1 有多种类型（%2）：请用 --kind 选择一种</translation>
    </message>
    <message>
        <source>--kind must be series, string or unrelated: %1</source>
        <translation>--kind 只能是 series、string 或 unrelated：%1</translation>
    </message>
    <message>
        <source>skipped, no input line gives it back: %1</source>
        <translation>已跳过，没有输入行能还原它：%1</translation>
    </message>
    <message>
        <source>%1 line(s) of %2 (%3)</source>
        <translation>%2（%3）共 %1 行</translation>
    </message>
    <message>
        <source>, %1 record(s) skipped</source>
        <translation>，跳过 %1 条记录</translation>
    </message>
    <message>
        <source>usage: lumenra-cli export --root DIR --name NAME [--kind series|string|unrelated] [--out FILE] [--csv]

Writes the data item NAME of the DZH store under DIR back as an input file of its kind, to FILE
or to standard output: a header line, then series &quot;code TAB date TAB value&quot; (by code, then
date), string &quot;code TAB text&quot; or unrelated &quot;date TAB value&quot; (in the orders that make the
import write the same files again), code page 936 with CR LF; values in their shortest exact
form. Importing the file into an empty store gives the same store bytes.

  --kind K    needed only when NAME is of more than one kind
  --csv       comma-separated, UTF-8 with a byte-order mark (for Excel; not for import)

Exit status: 0 exported, 1 no such data item, unreadable, or records skipped (named),
2 usage error.
</source>
        <translation>用法：lumenra-cli export --root DIR --name NAME [--kind series|string|unrelated] [--out FILE] [--csv]

把 DIR 下大智慧数据中的数据项 NAME 写回为同类的输入文件，写到 FILE 或标准输出：先一行标题，
然后序列为&quot;代码 TAB 日期 TAB 数值&quot;（按代码、再按日期排序），字符串为&quot;代码 TAB 文本&quot;，无关序列为
&quot;日期 TAB 数值&quot;（按导入能写出相同文件的顺序），GBK（代码页 936），CR LF 换行；数值以最短的精确
形式写出。把该文件导入空的数据目录，得到的文件逐字节相同。

  --kind K    仅当 NAME 有多种类型时需要
  --csv       逗号分隔，带 BOM 的 UTF-8（供 Excel 使用，不能用于导入）

退出码：0 已导出，1 没有该数据项、无法读取或有记录被跳过（会列出），2 用法错误。
</translation>
    </message>
    <message>
        <source>no scratch copy for the preview</source>
        <translation>无法为预览建立临时副本</translation>
    </message>
    <message>
        <source>--import-dzh and --import-tdx cannot go together</source>
        <translation>--import-dzh 和 --import-tdx 不能同时使用</translation>
    </message>
    <message>
        <source>--import-dzh and --import-tdx take neither --source nor --out</source>
        <translation>--import-dzh 和 --import-tdx 不能与 --source 或 --out 同用</translation>
    </message>
    <message>
        <source>--name and --backups go with --import-dzh or --import-tdx</source>
        <translation>--name 和 --backups 须与 --import-dzh 或 --import-tdx 同用</translation>
    </message>
    <message>
        <source>--quiet and --json go with --import-dzh or --import-tdx</source>
        <translation>--quiet 和 --json 须与 --import-dzh 或 --import-tdx 同用</translation>
    </message>
    <message>
        <source>
Run backups, output and preview (lumenra-cli help undo):
  --backups N        keep the backups of the last N runs (0: make none; default: [备份] 保留次数
                     of Lumenra_setup.ini beside the program, else 10)
  --quiet            print only failure and warning lines and the summary
  --json             standard output gets one JSON object (UTF-8, one line) per file: type &quot;file&quot;,
                     name, kind, path, outcome (imported, nothing, failed, missing), new,
                     replaced, filesWritten, skipped, firstSkipped {line, reason, text}, log; then one
                     for the run: type &quot;run&quot;, outcome, files, failed, missing, empty, backup (the
                     run&apos;s backup id or null), written (the store files changed), log; the
                     log lines go to standard error
  --dry-run          write nothing: run the import on a scratch copy of the data items it
                     touches, print its log lines, then per data name a line &quot;preview NAME
                     (kind): N file(s) created, N changed; N record(s) added, N replaced,
                     N unchanged[, N dropped]; first date - last date&quot;; exit status as the import&apos;s
When standard error is a terminal, a run that takes over two seconds shows its progress there.
</source>
        <translation>
运行备份、输出与预览（lumenra-cli help undo）：
  --backups N        保留最近 N 次运行的备份（0：不备份；默认：程序旁 Lumenra_setup.ini 的
                     [备份] 保留次数，否则 10）
  --quiet            只输出失败和警告行以及汇总
  --json             标准输出每个文件一个 JSON 对象（UTF-8，一行）：type &quot;file&quot;、name、kind、
                     path、outcome（imported、nothing、failed、missing）、new、replaced、
                     filesWritten、skipped、firstSkipped {line, reason, text}、log；最后一个运行
                     对象：type &quot;run&quot;、outcome、files、failed、missing、empty、backup（本次备份号
                     或 null）、written（改动的数据文件）、log；日志行改为输出到标准错误
  --dry-run          不写入任何文件：在所涉数据项的临时副本上运行导入，输出其日志行，然后每个
                     数据名一行&quot;preview NAME (kind): N file(s) created, N changed; N record(s)
                     added, N replaced, N unchanged[, N dropped]; 首日 - 末日&quot;；退出码同导入
标准错误为终端时，超过两秒的运行会在那里显示进度。
</translation>
    </message>
    <message>
        <source>A FILE that does not exist: exit status 1.
</source>
        <translation>FILE 不存在：退出码 1。
</translation>
    </message>
    <message>
        <source>usage: lumenra-cli tdx list --root DIR
       lumenra-cli tdx create --root DIR --name NAME --type series|string [--number N]
       lumenra-cli tdx import --root DIR --number N [--json] [--quiet] FILE...
       lumenra-cli tdx blocks --program-dir DIR

TDX (通达信) tools. DIR is the TDX installation directory (the one holding T0002).
  list     the data items of T0002\signals\datacfg.dat: number TAB type TAB name
  create   registers a new data item (copy of datacfg.dat first, checked afterwards) and
           prints its number; without --number the first free one of 1 to 9999
  import   merges related-series files (code TAB date TAB value) into the signal files
           T0002\signals\signals_user_N\&lt;market&gt;_&lt;code&gt;.dat, one record per date;
           --json and --quiet as for import (lumenra-cli help import)
  blocks   the user blocks of T0002\blocknew: name TAB file TAB codes
TDX reads new data only after it is restarted.
Exit status: 0 done, 1 failed (a file failed, was missing or stored no record, a name or number
taken), 2 usage error or DIR is no TDX installation.
</source>
        <translation>用法：lumenra-cli tdx list --root DIR
       lumenra-cli tdx create --root DIR --name NAME --type series|string [--number N]
       lumenra-cli tdx import --root DIR --number N [--json] [--quiet] FILE...
       lumenra-cli tdx blocks --program-dir DIR

通达信工具。DIR 为通达信安装目录（含 T0002 的目录）。
  list     T0002\signals\datacfg.dat 中的数据项：数据号 TAB 类型 TAB 名称
  create   登记一个新数据项（先备份 datacfg.dat，写后检查），并输出其数据号；不指定 --number
           时取 1 到 9999 中第一个空闲的
  import   把关联序列文件（代码 TAB 日期 TAB 数值）合并进信号文件
           T0002\signals\signals_user_N\&lt;市场&gt;_&lt;代码&gt;.dat，每个日期一条记录；
           --json 和 --quiet 同 import（lumenra-cli help import）
  blocks   T0002\blocknew 中的用户板块：名称 TAB 文件 TAB 代码
通达信重新启动后才会读取新数据。
退出码：0 完成，1 失败（有文件失败、不存在或没有存入记录，名称或数据号已被占用），
2 用法错误或 DIR 不是通达信安装目录。
</translation>
    </message>
    <message>
        <source>no backup run %1</source>
        <translation>没有备份 %1</translation>
    </message>
    <message>
        <source>missing --root DIR (the DZH or TDX installation directory)</source>
        <translation>缺少 --root DIR（大智慧或通达信的安装目录）</translation>
    </message>
    <message>
        <source>files changed after run %1 (--force undoes it anyway):</source>
        <translation>以下文件在 %1 之后又被改动（用 --force 仍然撤销）：</translation>
    </message>
    <message>
        <source>usage: lumenra-cli undo --root DIR [--list] [--run ID] [--force] [--backups N] [--json] [--quiet]

Every import (and tdx import, tdx create, undo) keeps the old versions of the store files it
changes in a backup of that run: DIR\USERDATA\LumenraBackup\ID\ for DZH and
DIR\T0002\LumenraBackup\ID\ for TDX, ID being yyyymmdd-hhmmss-n. The last 10 runs are kept
([备份] 保留次数 in Lumenra_setup.ini beside the program; 0 turns backups off).

  --list      show the runs, newest first: id, time, kind, state, data names, file count
              (with --run ID: that run and its files)
  --run ID    undo that run (default: the newest import that is not undone)
  --force     undo even when a file changed after that run
  --backups N keep N runs after this undo (default as for import)
  --json      standard output gets one JSON object (UTF-8, one line): type &quot;undo&quot;, outcome
              (undone, changed or failed), run, names, restored, removed, changed (files
              changed after the run), backup (this undo&apos;s own run) and error; with --list one
              object per run: type &quot;backup&quot;, id, time, kind, undoes, state, names, files.
              The text lines go to standard error
  --quiet     accepted as for import (undo prints only its summary or its failure)

Undo puts back every file the run replaced and removes every file it created; a run that
was interrupted is undone as far as it got. The undo is a run with its own backup, so
&quot;undo --run ID&quot; of an undo puts the undone run back.
Exit status: 0 undone or listed, 1 nothing to undo, a file changed after the run (named)
or a file could not be put back, 2 usage error.
</source>
        <translation>用法：lumenra-cli undo --root DIR [--list] [--run ID] [--force] [--backups N] [--json] [--quiet]

每次导入（以及 tdx import、tdx create、undo）都会把它改动的数据文件的旧版本保存在该次运行的
备份中：大智慧为 DIR\USERDATA\LumenraBackup\ID\，通达信为 DIR\T0002\LumenraBackup\ID\，
ID 形如 yyyymmdd-hhmmss-n。默认保留最近 10 次（程序旁 Lumenra_setup.ini 的 [备份] 保留次数；
0 表示不备份）。

  --list      列出各次运行，新的在前：编号、时间、类型、状态、数据名、文件数
              （与 --run ID 同用：该次运行及其文件）
  --run ID    撤销该次运行（默认：最近一次未撤销的导入）
  --force     即使文件在该次运行之后又被改动也撤销
  --backups N 本次撤销后保留 N 次运行（默认同 import）
  --json      标准输出一个 JSON 对象（UTF-8，一行）：type &quot;undo&quot;、outcome（undone、changed 或
              failed）、run、names、restored、removed、changed（运行后又被改动的文件）、
              backup（本次撤销自己的备份）和 error；与 --list 同用时每次运行一个对象：
              type &quot;backup&quot;、id、time、kind、undoes、state、names、files。文字行输出到标准错误
  --quiet     同 import（undo 只输出汇总或失败）

撤销会放回该次运行替换的每个文件，并删除它新建的每个文件；中途中断的运行撤销到它进行到的
地方。撤销本身也是一次有备份的运行，所以对一次撤销执行 &quot;undo --run ID&quot; 会恢复被撤销的运行。
退出码：0 已撤销或已列出，1 没有可撤销的运行、文件在运行后又被改动（会列出）或有文件不能放回，
2 用法错误。
</translation>
    </message>
    <message>
        <source>Collect and import in one step:
       lumenra-cli collect --rule FILE.qov (--import-dzh DIR | --import-tdx DIR) [--name NAME]
                           [--backups N] [--kind ...] [--data-number N] [--data-name NAME]
  --import-dzh DIR   import the record lines into the DZH store under DIR, as import does:
                     series lines as related series, string lines as string data (code -&gt; the
                     time and string field), under NAME (default: the rule&apos;s data name,
                     --data-name or the settings&apos; 数据号 of the data source)
  --import-tdx DIR   import the series lines into DIR\T0002\signals\signals_user_N (N the data
                     number), as tdx import does
  --backups N        run backups kept, as for import
  --json, --quiet    as for import (lumenra-cli help import)
A rule that yields no record line is a failure (exit 1); so is a record line that cannot be
imported (it is named).</source>
        <translation>采集并一步导入：
       lumenra-cli collect --rule FILE.qov (--import-dzh DIR | --import-tdx DIR) [--name NAME]
                           [--backups N] [--kind ...] [--data-number N] [--data-name NAME]
  --import-dzh DIR   把记录行按 import 的方式导入 DIR 下的大智慧数据：序列记录为关联序列，
                     字符串记录为字符串数据（代码 -&gt; 时间与字符串字段），数据名为 NAME（默认：
                     规则的数据名、--data-name 或设置中数据源的数据号）
  --import-tdx DIR   把序列记录按 tdx import 的方式导入 DIR\T0002\signals\signals_user_N
                     （N 为数据号）
  --backups N        保留的运行备份，同 import
  --json, --quiet    同 import（lumenra-cli help import）
规则没有得到任何记录行算作失败（退出码 1）；有记录行不能导入也算失败（会列出该行）。</translation>
    </message>
    <message>
        <source>no help topic %1 (topics: %2)</source>
        <translation>没有说明主题 %1（主题：%2）</translation>
    </message>
    <message>
        <source>import text files into the DZH custom-data store</source>
        <translation>把文本文件导入大智慧的自定义数据</translation>
    </message>
    <message>
        <source>print the records of a store file (.Dat, .oth, .str)</source>
        <translation>显示一个数据文件（.Dat、.oth、.str）的记录</translation>
    </message>
    <message>
        <source>TDX (通达信) data items, signal files and user blocks (lumenra-cli tdx --help)</source>
        <translation>通达信的自定义数据项、信号文件和用户板块（lumenra-cli tdx --help）</translation>
    </message>
    <message>
        <source>run a collection rule and print its record lines (or, with --source, the source text)</source>
        <translation>按采集规则采集并输出记录行（加 --source 时输出源码）</translation>
    </message>
    <message>
        <source>show this text (lumenra-cli help import, lumenra-cli help dump)</source>
        <translation>显示本说明（lumenra-cli help import、lumenra-cli help dump）</translation>
    </message>
    <message>
        <source>list the run backups and undo a run (lumenra-cli help undo)</source>
        <translation>列出运行备份并撤销某次运行（lumenra-cli help undo）</translation>
    </message>
    <message>
        <source>write a data item back as an input file (lumenra-cli help export)</source>
        <translation>把数据项写回为输入文件（lumenra-cli help export）</translation>
    </message>
    <message>
        <source>the program&apos;s version and the Qt version it runs on</source>
        <translation>程序版本及所用的 Qt 版本</translation>
    </message>
    <message>
        <source>usage: lumenra-cli COMMAND [OPTIONS]

Commands:
</source>
        <translation>用法：lumenra-cli 命令 [选项]

命令：
</translation>
    </message>
    <message>
        <source>option %1 needs a whole number of at least %2: %3</source>
        <translation>选项 %1 需要不小于 %2 的整数：%3</translation>
    </message>
</context>
</TS>
