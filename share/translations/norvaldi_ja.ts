<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>TApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>不明なエラー</translation>
    </message>
</context>
<context>
    <name>TFileDialog</name>
    <message>
        <source>PNG files (*.png)|*.png|All files (*.*)|*.*</source>
        <translation>PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>&amp;Convert</source>
        <translation>変換(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <translation>中止(&amp;S)</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>自動判別</translation>
    </message>
    <message>
        <source>A3012CA icon</source>
        <translation>アイコン(A3012CA)</translation>
    </message>
    <message>
        <source>A5302CA icon</source>
        <translation>アイコン(A5302CA)</translation>
    </message>
    <message>
        <source>A5401CA icon</source>
        <translation>アイコン(A5401CA)</translation>
    </message>
    <message>
        <source>W21H icon</source>
        <translation>アイコン(W21H)</translation>
    </message>
    <message>
        <source>A5403CA icon</source>
        <translation>アイコン(A5403CA)</translation>
    </message>
    <message>
        <source>A5406CA icon</source>
        <translation>アイコン(A5406CA)</translation>
    </message>
    <message>
        <source>A5407CA icon</source>
        <translation>アイコン(A5407CA)</translation>
    </message>
    <message>
        <source>W22H icon</source>
        <translation>アイコン(W22H)</translation>
    </message>
    <message>
        <source>PENCK icon</source>
        <translation>アイコン(PENCK)</translation>
    </message>
    <message>
        <source>Frame</source>
        <translation>フレーム</translation>
    </message>
    <message>
        <source>Stamp</source>
        <translation>スタンプ</translation>
    </message>
    <message>
        <source>Plain PNG</source>
        <translation>普通のPNG</translation>
    </message>
    <message>
        <source>Add Files</source>
        <translation>追加</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>追加(&amp;A)</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Tool</source>
        <translation>道具(&amp;T)</translation>
    </message>
    <message>
        <source>%1 - %2 / %3</source>
        <extracomment>The main window&apos;s title while a batch runs: the program&apos;s name, the files converted so far and the files the batch converts.</extracomment>
        <translation>%1 - %2 / %3</translation>
    </message>
    <message>
        <source>The folder %1 holds no PNG files.</source>
        <translation>フォルダ %1 にPNGファイルがありません</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>ファイル一覧</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>種類</translation>
    </message>
    <message>
        <source>The kind the files are tagged for.</source>
        <translation>ファイルに付けるタグの種類</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>著作権</translation>
    </message>
    <message>
        <source>Also writes a Copyright text chunk into each file.</source>
        <translation>各ファイルに Copyright のテキストチャンクも書き込みます</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>ログ</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>&amp;Load</source>
        <translation>読み込み(&amp;L)</translation>
    </message>
    <message>
        <source>Sheet from p&amp;ictures</source>
        <translation>一枚絵(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Make</source>
        <translation>作成(&amp;M)</translation>
    </message>
    <message>
        <source>Icon Tool</source>
        <translation>Icon Tool</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>参照</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Abstract</source>
        <translation>Abstract</translation>
    </message>
    <message>
        <source>&amp;Small</source>
        <translation>小(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Big</source>
        <translation>大(&amp;B)</translation>
    </message>
    <message>
        <source>A3012CA sheet</source>
        <translation>A3012CA用</translation>
    </message>
    <message>
        <source>To A5403CA</source>
        <translation>A5403CA用へ変換</translation>
    </message>
    <message>
        <source>&amp;Base picture</source>
        <translation>土台画像(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Selected picture</source>
        <translation>選択画像(&amp;S)</translation>
    </message>
    <message>
        <source>From PNG</source>
        <translation>PNGから変換</translation>
    </message>
    <message>
        <source>A5503SA icons (*.sli)|*.sli|PNG files (*.png)|*.png|All files (*.*)|*.*</source>
        <translation>A5503SAアイコン(*.sli)|*.sli|PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*</translation>
    </message>
    <message>
        <source>A5503SA icon files (*.sli)|*.sli|All files (*.*)|*.*</source>
        <translation>A5503SA用アイコン(*.sli)|*.sli|すべてのファイル(*.*)|*.*</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>エラー</translation>
    </message>
    <message>
        <source>This is not an icon file.</source>
        <translation>アイコンファイルではありません</translation>
    </message>
    <message>
        <source>The sheet must be 320 x 86, 480 x 172 or 480 x 258 pixels.</source>
        <translation>サイズが規定外です</translation>
    </message>
    <message>
        <source>The .sli file is damaged.</source>
        <translation>.sli ファイルが壊れています</translation>
    </message>
    <message>
        <source>The file ends inside its header.</source>
        <translation>ヘッダーが途中で切れています</translation>
    </message>
    <message>
        <source>The file ends inside the block length at offset %1.</source>
        <translation>位置 %1 のブロック長が途中で切れています</translation>
    </message>
    <message>
        <source>The block length %1 at offset %2 points outside the file.</source>
        <translation>位置 %2 のブロック長 %1 がファイルの外を指しています</translation>
    </message>
    <message>
        <source>No PNG follows the DLID block header.</source>
        <translation>DLID ブロックのヘッダーの後に PNG がありません</translation>
    </message>
    <message>
        <source>The TITL block length %1 is shorter than its block header.</source>
        <translation>TITL ブロックの長さ %1 がブロックのヘッダーより短くなっています</translation>
    </message>
    <message>
        <source>The file ends before the DLIH block&apos;s arrangement bytes.</source>
        <translation>DLIH ブロックの配置バイトの前で切れています</translation>
    </message>
    <message>
        <source>The arrow keys move the cursor over the menu.</source>
        <translation>矢印キーでメニューのカーソルを動かします</translation>
    </message>
    <message>
        <source>Handsets</source>
        <translation>機種</translation>
    </message>
    <message>
        <source>A3012CA preview</source>
        <translation>A3012CAのプレビュー</translation>
    </message>
    <message>
        <source>The sheet&apos;s small icons on the handset&apos;s menu screen.</source>
        <translation>端末のメニュー画面に並べたシートの小アイコン</translation>
    </message>
    <message>
        <source>Menu cursor</source>
        <translation>メニューのカーソル</translation>
    </message>
    <message>
        <source>The big icon of the item under the cursor.</source>
        <translation>カーソルの項目の大アイコン</translation>
    </message>
    <message>
        <source>Browse for the small picture</source>
        <translation>小アイコンの画像を参照</translation>
    </message>
    <message>
        <source>Browse for the big picture</source>
        <translation>大アイコンの画像を参照</translation>
    </message>
    <message>
        <source>A5403CA preview</source>
        <translation>A5403CAのプレビュー</translation>
    </message>
    <message>
        <source>The sheet&apos;s menu screen with the selected icon of the item under the cursor.</source>
        <translation>シートのメニュー画面と、カーソルの項目の選択アイコン</translation>
    </message>
    <message>
        <source>Browse for the base picture</source>
        <translation>土台画像を参照</translation>
    </message>
    <message>
        <source>Browse for the selected picture</source>
        <translation>選択画像を参照</translation>
    </message>
    <message>
        <source>A5503SA preview</source>
        <translation>A5503SAのプレビュー</translation>
    </message>
    <message>
        <source>The sheet&apos;s icons in the handset&apos;s 3 x 3 menu; the icon under the cursor shows its selected picture.</source>
        <translation>端末の 3 × 3 のメニューに並べたシートのアイコン。カーソルの位置のアイコンは選択時の絵</translation>
        <source>New sheet from pictures…</source>
        <translation>画像から新規作成…</translation>
    </message>
</context>
<context>
    <name>TQtModalRunner</name>
    <message>
        <source>%1
This file cannot be written. Choose another file.</source>
        <translation>%1
このファイルには書き込めません。別のファイルを選んでください。</translation>
    </message>
</context>
<context>
    <name>TSheetComposerWindow</name>
    <message>
        <source>small icon</source>
        <translation>小アイコン</translation>
    </message>
    <message>
        <source>big icon</source>
        <translation>大アイコン</translation>
    </message>
    <message>
        <source>base screen</source>
        <translation>土台画像</translation>
    </message>
    <message>
        <source>selected icon</source>
        <translation>選択アイコン</translation>
    </message>
    <message>
        <source>normal picture</source>
        <translation>通常画像</translation>
    </message>
    <message>
        <source>selected picture</source>
        <translation>選択画像</translation>
    </message>
    <message>
        <source>%1 sheet from pictures</source>
        <translation>画像から新規作成(%1)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>参照</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>プレビュー</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>画像</translation>
    </message>
    <message>
        <source>&amp;Icons</source>
        <translation>アイコン数(&amp;I)</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>全体を収める</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>全体を覆う</translation>
    </message>
    <message>
        <source>Stretch</source>
        <translation>引き伸ばす</translation>
    </message>
    <message>
        <source>Pixel art</source>
        <translation>ドット絵</translation>
    </message>
    <message>
        <source>Si&amp;ze</source>
        <translation>大きさ(&amp;Z)</translation>
    </message>
    <message>
        <source>&amp;Transparent colour</source>
        <translation>透過色(&amp;T)</translation>
    </message>
    <message>
        <source>Back&amp;ground</source>
        <translation>背景色(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Palette</source>
        <translation>パレット(&amp;P)</translation>
    </message>
    <message>
        <source>Colou&amp;rs</source>
        <translation>色数(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Dither</source>
        <translation>ディザ(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Open pictures...</source>
        <translation>画像を開く(&amp;O)...</translation>
    </message>
    <message>
        <source>&amp;Empty slot</source>
        <translation>空にする(&amp;E)</translation>
    </message>
    <message>
        <source>U&amp;ndo</source>
        <translation>元に戻す(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Save...</source>
        <translation>保存(&amp;S)...</translation>
    </message>
    <message>
        <source>&amp;Use</source>
        <translation>使用(&amp;U)</translation>
    </message>
    <message>
        <source>Icons</source>
        <translation>アイコン数</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>大きさ</translation>
    </message>
    <message>
        <source>Transparent colour</source>
        <translation>透過色</translation>
    </message>
    <message>
        <source>#RRGGBB</source>
        <translation>#RRGGBB</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Colours</source>
        <translation>色数</translation>
    </message>
    <message>
        <source>The sheet as the handset shows it.</source>
        <translation>端末に表示されるシートの見え方</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Empty</source>
        <translation>空き</translation>
    </message>
    <message>
        <source>A5503SA icon files (*.sli)|*.sli|PNG files (*.png)|*.png|All files (*.*)|*.*</source>
        <translation>A5503SA用アイコン(*.sli)|*.sli|PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*</translation>
    </message>
</context>
</TS>
