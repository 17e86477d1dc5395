<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>tavox</name>
    <message>
        <source>For&amp;mat (columns x lines x pages)</source>
        <translation> For&amp;mat (桁x行x頁) </translation>
    </message>
    <message>
        <source>(halves apart)</source>
        <translation>(左右別ページ)</translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation>縦</translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation>横</translation>
    </message>
    <message>
        <source>Print as it is</source>
        <translation>直接印刷</translation>
    </message>
    <message>
        <source>Choose the files to print: type their names, or use Select File.</source>
        <translation>ファイル名を選択して下さい。</translation>
    </message>
    <message>
        <source>The option field: %1.</source>
        <translation>オプション指定に誤りがあります
%1</translation>
    </message>
    <message>
        <source>The printer options: %1.</source>
        <translation>プリンタのオプション指定に誤りがあります
%1</translation>
    </message>
    <message>
        <source>no printer found: is CUPS running?</source>
        <translation>プリンタが見つかりません: CUPS は動いていますか?</translation>
    </message>
    <message>
        <source>ready</source>
        <translation>待機中</translation>
    </message>
    <message>
        <source>printing</source>
        <translation>印刷中</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>停止中</translation>
    </message>
    <message>
        <source>not accepting jobs</source>
        <translation>ジョブを受け付けていません</translation>
    </message>
    <message>
        <source>Printer options</source>
        <translation>プリンタのオプション</translation>
    </message>
    <message>
        <source>all, or 1-4,7</source>
        <translation>全部、または 1-4,7</translation>
    </message>
    <message>
        <source>Cop&amp;ies:</source>
        <translation>部数(&amp;I):</translation>
    </message>
    <message>
        <source>Co&amp;llate</source>
        <translation>部単位で印刷(&amp;L)</translation>
    </message>
    <message>
        <source>Pa&amp;ges:</source>
        <translation>ページ(&amp;G):</translation>
    </message>
    <message>
        <source>Si&amp;des:</source>
        <translation>両面(&amp;D):</translation>
    </message>
    <message>
        <source>Per s&amp;heet:</source>
        <translation>割り付け(&amp;H):</translation>
    </message>
    <message>
        <source>Pape&amp;r:</source>
        <translation>用紙(&amp;R):</translation>
    </message>
    <message>
        <source>Printer default</source>
        <translation>プリンタの既定</translation>
    </message>
    <message>
        <source>Printer default (%1)</source>
        <translation>プリンタの既定 (%1)</translation>
    </message>
    <message>
        <source>One-sided</source>
        <translation>片面</translation>
    </message>
    <message>
        <source>Two-sided, long edge</source>
        <translation>両面 (長辺とじ)</translation>
    </message>
    <message>
        <source>Two-sided, short edge</source>
        <translation>両面 (短辺とじ)</translation>
    </message>
    <message>
        <source>Alt+N: names, or drop files here</source>
        <translation>Alt+N: ファイル名、またはここへファイルをドロップ</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Option</source>
        <translation>オプション</translation>
    </message>
    <message>
        <source>&amp;Previous</source>
        <translation>前のページ(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>次のページ(&amp;N)</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>縮小(&amp;O)</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>拡大(&amp;I)</translation>
    </message>
    <message>
        <source>Fit &amp;Width</source>
        <translation>幅に合わせる(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Save as PDF...</source>
        <translation>PDF で保存(&amp;S)...</translation>
    </message>
    <message>
        <source>P&amp;rint</source>
        <translation>印刷(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>キャンセル(&amp;C)</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>閉じる(&amp;L)</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>ページ</translation>
    </message>
    <message>
        <source>page %v of %m</source>
        <translation>%v / %m ページ</translation>
    </message>
    <message>
        <source>Rendering...</source>
        <translation>描画中...</translation>
    </message>
    <message>
        <source>of %1</source>
        <translation>/ %1</translation>
    </message>
    <message>
        <source>The PDF could not be read.</source>
        <translation>PDF を読めませんでした。</translation>
    </message>
    <message>
        <source>Cancelled.</source>
        <translation>取り消しました。</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>PDF で保存</translation>
    </message>
    <message>
        <source>Saved as %1.</source>
        <translation>%1 に保存しました。</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>印刷中</translation>
    </message>
    <message>
        <source>Printing %1 on %2</source>
        <translation>%1 を %2 で印刷中</translation>
    </message>
    <message>
        <source>the default printer</source>
        <translation>既定のプリンタ</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>取り消し中...</translation>
    </message>
    <message>
        <source>%1 bytes sent</source>
        <translation>%1 バイト送信済み</translation>
    </message>
    <message>
        <source>%1 KB sent</source>
        <translation>%1 KB 送信済み</translation>
    </message>
    <message>
        <source>Preview of %1</source>
        <translation>%1 のプレビュー</translation>
    </message>
</context>
</TS>
