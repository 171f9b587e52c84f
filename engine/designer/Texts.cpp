/*
 * Holds every text the report designer shows, in Russian and English, and turns file values into
 * what the editor shows and back again. The current language lives in one global that every lookup
 * reads at call time, so calling setLanguage changes the next lookup without rebuilding anything.
 * General texts are found by key through a hash built on first use. Property names, enum values,
 * colour names and paper sizes come from small tables searched in order. Engine messages are
 * matched by regular expressions and rebuilt in Russian, with attribute names shown through the
 * property table.
 */
#include "designer/Texts.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <iterator>

#include "engine/Properties.h"

namespace tiberlan::engine::designer {

namespace {

// Current language: 2 selects the English column, any other value the Russian one; setLanguage
// only ever stores 1 or 2.
int g_language = 1;

// One row of a lookup table: a Latin-1 key compared with QLatin1String, and the two captions, both
// read as UTF-8.
struct Entry {
    const char* key;
    const char* ru;
    const char* en;
};

// General texts read through text() and knownText(). The suffixes of the Export_ keys are the same
// words as the filter ids registered in the export code (pdf, jpeg, biff, xls and so on).
const Entry kTexts[] = {
    {"Title", "Дизайнер отчетов", "Report designer"},
    {"NewReport", "Новый отчет", "New report"},
    {"File", "Файл", "File"},
    {"Edit", "Правка", "Edit"},
    {"Insert", "Вставка", "Insert"},
    {"Arrange", "Расположение", "Arrange"},
    {"View", "Вид", "View"},
    {"New", "Новый", "New"},
    {"Open", "Открыть...", "Open..."},
    {"Save", "Сохранить", "Save"},
    {"SaveAs", "Сохранить как...", "Save as..."},
    {"Recent", "Последние файлы", "Recent files"},
    {"Preview", "Предварительный просмотр", "Preview"},
    {"Close", "Закрыть", "Close"},
    {"Undo", "Отменить", "Undo"},
    {"Redo", "Повторить", "Redo"},
    {"Cut", "Вырезать", "Cut"},
    {"Copy", "Копировать", "Copy"},
    {"Paste", "Вставить", "Paste"},
    {"Delete", "Удалить", "Delete"},
    {"SelectAll", "Выделить все", "Select all"},
    {"EditText", "Редактировать текст", "Edit text"},
    {"Memo", "Текст", "Text"},
    {"Picture", "Рисунок", "Picture"},
    {"Line", "Линия", "Line"},
    {"Shape", "Фигура", "Shape"},
    {"RichText", "Форматированный текст", "Rich text"},
    {"Chart", "Диаграмма", "Chart"},
    {"Subreport", "Вложенный отчет", "Subreport"},
    {"ReportTitle", "Заголовок отчета", "Report title"},
    {"ReportSummary", "Итог отчета", "Report summary"},
    {"PageHeader", "Заголовок страницы", "Page header"},
    {"PageFooter", "Подвал страницы", "Page footer"},
    {"Data", "Данные", "Data"},
    {"Header", "Заголовок данных", "Data header"},
    {"Footer", "Подвал данных", "Data footer"},
    {"VerticalData", "Вертикальные данные", "Vertical data"},
    {"Bands", "Бэнды", "Bands"},
    {"Objects", "Объекты", "Objects"},
    {"AlignLeft", "Выровнять по левому краю", "Align left edges"},
    {"AlignRight", "Выровнять по правому краю", "Align right edges"},
    {"AlignTop", "Выровнять по верхнему краю", "Align top edges"},
    {"AlignBottom", "Выровнять по нижнему краю", "Align bottom edges"},
    {"AlignHCenter", "Выровнять центры по горизонтали", "Align horizontal centres"},
    {"AlignVCenter", "Выровнять центры по вертикали", "Align vertical centres"},
    {"DistributeH", "Распределить по горизонтали", "Distribute horizontally"},
    {"DistributeV", "Распределить по вертикали", "Distribute vertically"},
    {"SameWidth", "Одинаковая ширина", "Same width"},
    {"SameHeight", "Одинаковая высота", "Same height"},
    {"Front", "На передний план", "Bring to front"},
    {"Back", "На задний план", "Send to back"},
    {"Grid", "Сетка", "Grid"},
    {"Snap", "Привязка к сетке", "Snap to grid"},
    {"Zoom", "Масштаб", "Zoom"},
    {"Properties", "Свойства", "Properties"},
    {"Outline", "Структура отчета", "Report outline"},
    {"ZoomIn", "Увеличить", "Zoom in"},
    {"ZoomOut", "Уменьшить", "Zoom out"},
    {"FitWidth", "По ширине страницы", "Fit page width"},
    {"FitPage", "Страница целиком", "Whole page"},
    {"Band", "Бэнд", "Band"},
    {"Property", "Свойство", "Property"},
    {"Value", "Значение", "Value"},
    {"DataTree", "Данные", "Data"},
    {"Variables", "Переменные", "Variables"},
    {"Datasets", "Наборы данных", "Datasets"},
    {"Rows", "строк", "rows"},
    {"Styles", "Стили", "Styles"},
    {"Modified", "Изменен", "Modified"},
    {"SaveChanges", "Сохранить изменения в отчете?", "Save the changes to the report?"},
    {"LoadFailed", "Не удалось открыть шаблон", "The template could not be opened"},
    {"SaveFailed", "Не удалось сохранить шаблон", "The template could not be saved"},
    {"PrepareFailed", "Не удалось построить отчет", "The report could not be prepared"},
    {"BadValue", "Неверное значение", "Bad value"},
    {"ExpressionOk", "Выражения без ошибок", "Expressions are correct"},
    {"ExpressionError", "Ошибка в выражении", "Error in expression"},
    {"Filter", "Шаблоны отчетов (*.fr3)", "Report templates (*.fr3)"},
    {"AllFiles", "Все файлы (*)", "All files (*)"},
    {"Ok", "OK", "OK"},
    {"Cancel", "Отмена", "Cancel"},
    {"Discard", "Не сохранять", "Discard"},
    {"Yes", "Да", "Yes"},
    {"No", "Нет", "No"},
    {"Choose", "Выбрать...", "Choose..."},
    {"NoColor", "Нет цвета", "No colour"},
    {"LoadImage", "Загрузить рисунок...", "Load picture..."},
    {"Images", "Рисунки (*.png *.bmp *.jpg *.jpeg *.gif)", "Pictures (*.png *.bmp *.jpg *.jpeg *.gif)"},
    {"Page", "Страница", "Page"},
    {"DataPage", "Данные", "Data"},
    {"Ready", "Готово", "Ready"},
    {"Saved", "Сохранено", "Saved"},
    {"UnitMm", "мм", "mm"},
    {"True", "да", "yes"},
    {"False", "нет", "no"},
    // Undo captions.
    {"UndoMove", "перемещение", "move"},
    {"UndoResize", "размер", "resize"},
    {"UndoInsert", "вставка", "insert"},
    {"UndoRemove", "удаление", "remove"},
    {"UndoPaste", "вставка из буфера", "paste"},
    {"UndoReplace", "замена рисунка", "replace picture"},
    {"UndoFront", "на передний план", "bring to front"},
    {"UndoBack", "на задний план", "send to back"},
    {"UndoPage", "новая страница", "new page"},
    // The engine's preview and progress windows, opened from the designer.
    {"PreviewTitle", "Предварительный просмотр", "Preview"},
    {"PreviewPrint", "Печать", "Print"},
    {"PreviewExport", "Экспорт", "Export"},
    {"PreviewClose", "Закрыть", "Close"},
    {"PreviewFirst", "Первая страница", "First page"},
    {"PreviewPrior", "Предыдущая страница", "Previous page"},
    {"PreviewNext", "Следующая страница", "Next page"},
    {"PreviewLast", "Последняя страница", "Last page"},
    {"PreviewZoomIn", "Увеличить", "Zoom in"},
    {"PreviewZoomOut", "Уменьшить", "Zoom out"},
    {"PreviewPageWidth", "По ширине страницы", "Page width"},
    {"PreviewSave", "Сохранить", "Save"},
    {"PreviewWholePage", "Страница целиком", "Whole page"},
    {"PreviewZoom", "Масштаб", "Zoom"},
    {"PreviewFind", "Найти", "Find"},
    {"PreviewFindLabel", "Найти:", "Find:"},
    {"PreviewFindHint", "Текст на страницах", "Text on the pages"},
    {"PreviewFindPrevious", "Назад", "Previous"},
    {"PreviewFindNext", "Далее", "Next"},
    {"PreviewFindNone", "Не найдено", "Not found"},
    {"PreviewFindCount", "%1 из %2", "%1 of %2"},
    {"PreviewReplace", "Файл %1 уже существует.\nЗаменить его?", "%1 already exists.\nDo you want to replace it?"},
    {"PreviewPreparedFilter", "Подготовленный отчет (*.tbp)", "Prepared report (*.tbp)"},
    {"Preparing", "Подготовка отчета", "Preparing the report"},
    {"PageNo", "Страница", "Page"},
    {"ErrorTitle", "Ошибка", "Error"},
    {"ButtonCancel", "Отмена", "Cancel"},
    {"Export_pdf", "Файл PDF", "PDF file"},
    {"Export_bmp", "Рисунок BMP", "BMP image"},
    {"Export_jpeg", "Рисунок JPEG", "JPEG image"},
    {"Export_png", "Рисунок PNG", "PNG image"},
    {"Export_gif", "Рисунок GIF", "GIF image"},
    {"Export_tiff", "Рисунок TIFF", "TIFF image"},
    {"Export_rtf", "Документ RTF", "RTF document"},
    {"Export_html", "Документ HTML", "HTML document"},
    {"Export_xml", "Таблица XML", "XML spreadsheet"},
    {"Export_odt", "Текст OpenDocument", "OpenDocument text"},
    {"Export_ods", "Таблица OpenDocument", "OpenDocument spreadsheet"},
    {"Export_biff", "Книга Excel (BIFF8)", "Excel workbook (BIFF8)"},
    {"Export_xls", "Книга Excel (через табличный редактор)",
     "Excel workbook (via spreadsheet application)"},
};

// Property names in the editor and in undo captions, by attribute (a child element's
// attributes get the element's name in front).
const Entry kProperties[] = {
    {"name", "Имя", "Name"},
    {"left", "Слева", "Left"},
    {"top", "Сверху", "Top"},
    {"width", "Ширина", "Width"},
    {"height", "Высота", "Height"},
    {"visible", "Видимый", "Visible"},
    {"printable", "Печатать", "Printable"},
    {"font", "Шрифт", "Font"},
    {"size", "Размер шрифта", "Font size"},
    {"bold", "Полужирный", "Bold"},
    {"italic", "Курсив", "Italic"},
    {"underline", "Подчеркнутый", "Underline"},
    {"strikeOut", "Зачеркнутый", "Strike out"},
    {"frame", "Рамка", "Frame"},
    {"frameColor", "Цвет рамки", "Frame colour"},
    {"frameWidth", "Толщина рамки", "Frame width"},
    {"color", "Цвет", "Colour"},
    {"fill", "Заливка", "Fill"},
    {"hAlign", "Выравнивание по горизонтали", "Horizontal alignment"},
    {"vAlign", "Выравнивание по вертикали", "Vertical alignment"},
    {"wordWrap", "Перенос слов", "Word wrap"},
    {"autoSize", "Автоподбор размера", "Auto size"},
    {"stretch", "Растягивать", "Stretch"},
    {"expressions", "Вычислять выражения", "Expressions"},
    {"format", "Формат", "Format"},
    {"style", "Стиль", "Style"},
    {"dataset", "Набор данных", "Dataset"},
    {"printOnFirstPage", "Печатать на первой странице", "Print on first page"},
    {"reprintOnNewPage", "Повторять на новой странице", "Reprint on new page"},
    {"startNewPage", "С новой страницы", "Start new page"},
    {"paperCode", "Формат бумаги (код)", "Paper code"},
    {"paperWidth", "Ширина бумаги", "Paper width"},
    {"paperHeight", "Высота бумаги", "Paper height"},
    {"orientation", "Ориентация", "Orientation"},
    {"marginLeft", "Левое поле", "Left margin"},
    {"marginTop", "Верхнее поле", "Top margin"},
    {"marginRight", "Правое поле", "Right margin"},
    {"marginBottom", "Нижнее поле", "Bottom margin"},
    {"keepAspect", "Сохранять пропорции", "Keep aspect"},
    {"source", "Часть рисунка", "Source area"},
    {"lineWidth", "Толщина линии", "Line width"},
    {"kind", "Вид", "Kind"},
    {"form", "Форма", "Form"},
    {"page", "Страница", "Page"},
    {"cell", "Ячейка строки", "Row cell"},
    {"condition", "Условие", "Condition"},
    {"setFont", "Свой шрифт", "Own font"},
    {"title", "Заголовок", "Title"},
    {"titleVisible", "Показывать заголовок", "Show title"},
    {"legend", "Легенда", "Legend"},
    {"grid", "Сетка", "Grid"},
    {"labels", "Подписи", "Labels"},
    {"min", "Минимум", "Minimum"},
    {"max", "Максимум", "Maximum"},
    {"step", "Шаг", "Step"},
    {"auto", "Автоматически", "Automatic"},
    {"shift", "Сдвигать вниз", "Shift down"},
    {"stretchToBand", "Растягивать до низа бэнда", "Stretch to band bottom"},
    {"keepWithNext", "Не отрывать от следующего", "Keep with next"},
    {"keepTogether", "Не разрывать", "Keep together"},
    {"Text", "Текст", "Text"},
    {"Highlight", "Выделение", "Highlight"},
    {"XAxis", "Ось X", "X axis"},
    {"YAxis", "Ось Y", "Y axis"},
};

// Values of the enumerated properties, by the value the file holds (the same word means the same
// in every property that has it).
const Entry kEnumValues[] = {
    {"left", "по левому краю", "left"},
    {"center", "по центру", "centre"},
    {"right", "по правому краю", "right"},
    {"justify", "по ширине", "justify"},
    {"top", "по верхнему краю", "top"},
    {"bottom", "по нижнему краю", "bottom"},
    {"rectangle", "прямоугольник", "rectangle"},
    {"roundrect", "скругленный прямоугольник", "rounded rectangle"},
    {"ellipse", "эллипс", "ellipse"},
    {"portrait", "книжная", "portrait"},
    {"landscape", "альбомная", "landscape"},
    {"never", "никогда", "never"},
    {"always", "всегда", "always"},
    {"overlap", "если перекрывается", "when overlapped"},
};

// Colours a template author names rather than reads in hexadecimal.
struct NamedColor {
    // Only the low 24 bits are stored; colorCaption compares them against the parsed value with
    // its top byte masked off.
    uint32_t rgb;
    const char* ru;
    const char* en;
};
// Searched in order in both directions: colorCaption from value to name in the current language,
// colorFromDisplay from a name in either language back to "#rrggbb".
const NamedColor kColors[] = {
    {0x000000, "черный", "black"},        {0xffffff, "белый", "white"},
    {0xff0000, "красный", "red"},         {0x00ff00, "зеленый", "lime"},
    {0x0000ff, "синий", "blue"},          {0xffff00, "желтый", "yellow"},
    {0x00ffff, "голубой", "aqua"},        {0xff00ff, "пурпурный", "fuchsia"},
    {0x800000, "темно-красный", "maroon"}, {0x008000, "темно-зеленый", "green"},
    {0x000080, "темно-синий", "navy"},    {0x808000, "оливковый", "olive"},
    {0x800080, "фиолетовый", "purple"},   {0x008080, "сине-зеленый", "teal"},
    {0x808080, "серый", "grey"},          {0xc0c0c0, "серебристый", "silver"},
};

// Paper sizes by the code the file holds.
struct Paper {
    // Compared against the integer that paperCaption parses from the file's text.
    int code;
    const char* ru;
    const char* en;
};
// paperChoices offers these rows in this order.
const Paper kPapers[] = {
    {1, "Letter", "Letter"},          {2, "Letter Small", "Letter Small"},
    {3, "Tabloid", "Tabloid"},        {4, "Ledger", "Ledger"},
    {5, "Legal", "Legal"},            {6, "Statement", "Statement"},
    {7, "Executive", "Executive"},    {8, "A3", "A3"},
    {9, "A4", "A4"},                  {10, "A4 Small", "A4 Small"},
    {11, "A5", "A5"},                 {12, "B4", "B4"},
    {13, "B5", "B5"},                 {14, "Folio", "Folio"},
    {20, "Конверт №10", "Envelope #10"}, {27, "Конверт DL", "Envelope DL"},
    {28, "Конверт C5", "Envelope C5"}, {34, "Конверт B5", "Envelope B5"},
    {66, "A2", "A2"},                 {70, "A6", "A6"},
};

// Chooses the column from g_language at the moment of the call.
QString pick(const Entry& e) {
    return QString::fromUtf8(g_language == 2 ? e.en : e.ru);
}

// Linear search of one table; the first row whose key equals `key` exactly (case-sensitive) wins.
// An unknown key gives an empty string, which the callers turn back into the key or value itself.
QString lookup(const Entry* begin, const Entry* end, const QString& key) {
    for (const Entry* e = begin; e != end; ++e)
        if (key == QLatin1String(e->key)) return pick(*e);
    return {};
}

// Messages of the expression parser and of the value checks, matched by their wording.
struct Pattern {
    const char* en;  // a regular expression over the engine's message
    const char* ru;  // with {1}, {2} for its groups
};
// Tried in this order and the first match wins, so a message is translated by at most one pattern.
// Group 1 of each pattern that begins "^attribute (" is the attribute name, which messageText
// shows through propertyCaption. The patterns for "size", "frame", "format" and "source" spell the
// attribute out, so they have no such group and use fixed Russian names.
const Pattern kMessages[] = {
    {R"re(^unterminated string$)re", "незакрытая строка"},
    {R"re(^missing \]$)re", "не хватает ]"},
    {R"re(^missing \)$)re", "не хватает )"},
    {R"re(^unexpected character '(.*)'$)re", "недопустимый символ '{1}'"},
    {R"re(^unexpected text after expression$)re", "лишний текст после выражения"},
    {R"re(^expression nested too deeply$)re", "слишком глубокая вложенность"},
    {R"re(^too many arguments$)re", "слишком много аргументов"},
    {R"re(^unexpected end of expression$)re", "выражение оборвано"},
    {R"re(^unexpected '(.*)'$)re", "неожиданное '{1}'"},
    {R"re(^syntax error$)re", "синтаксическая ошибка"},
    {R"re(^attribute (\S+): "(.*)" is not a length$)re", "{1}: «{2}» — не длина"},
    {R"re(^attribute (\S+): "(.*)" is not an integer$)re", "{1}: «{2}» — не целое число"},
    {R"re(^attribute (\S+): "(.*)" is not true or false$)re", "{1}: «{2}» — не «да» и не «нет»"},
    {R"re(^attribute (\S+): "(.*)" is not a colour$)re", "{1}: «{2}» — не цвет"},
    {R"re(^attribute (\S+): "(.*)" is not a number$)re", "{1}: «{2}» — не число"},
    {R"re(^attribute size: "(.*)" is not a font size$)re", "размер шрифта: «{1}» — не размер"},
    {R"re(^attribute (\S+): unknown value "(.*)"$)re", "{1}: неизвестное значение «{2}»"},
    {R"re(^attribute frame: unknown side "(.*)"$)re", "рамка: неизвестная сторона «{1}»"},
    {R"re(^attribute format: unknown kind "(.*)"$)re", "формат: неизвестный вид «{1}»"},
    {R"re(^attribute source: "(.*)" is not x,y,width,height$)re",
     "часть рисунка: «{1}» — не x,y,ширина,высота"},
    {R"re(^negative size$)re", "отрицательный размер"},
    {R"re(^paper too small$)re", "слишком маленький лист"},
    {R"re(^margins leave no room on the page$)re", "поля не оставляют места на странице"},
    {R"re(^subreport without a page$)re", "у вложенного отчета нет страницы"},
};

}  // namespace

// Splits at the first dot only and recurses on both halves, so deeper keys nest as well. For
// example "Highlight.color" becomes "Выделение" + ": " + "Цвет" lowercased, which is "Выделение:
// цвет". A key with no dot, or one starting with a dot (dot == 0), is looked up whole and comes
// back unchanged when it has no row.
QString propertyCaption(const QString& key) {
    const int dot = key.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString element = propertyCaption(key.left(dot));
        return element + QStringLiteral(": ") + propertyCaption(key.mid(dot + 1)).toLower();
    }
    const QString t = lookup(std::begin(kProperties), std::end(kProperties), key);
    return t.isEmpty() ? key : t;
}

// A value with no row, such as an unknown word or a different case, is shown exactly as the file
// holds it.
QString enumCaption(const QString& value) {
    const QString t = lookup(std::begin(kEnumValues), std::end(kEnumValues), value);
    return t.isEmpty() ? value : t;
}

// "none", in any case, shows as the no-colour text. Any other text is named only when the engine's
// colour parser accepts it and the top byte of the result is 0xFF. For example "#FF0000" in
// Russian shows "красный". Texts that do not parse, colours with another top byte, and colours
// with no row all come back as the file's text.
QString colorCaption(const QString& value) {
    if (value.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0) return text("NoColor");
    uint32_t argb = 0;
    // The first argument is an empty attribute name and no error text is requested; only success
    // or failure matters here.
    if (!parseColor(QString(), value, &argb, nullptr) || (argb >> 24) != 0xFF) return value;
    for (const NamedColor& c : kColors)
        if (c.rgb == (argb & 0xFFFFFFu))
            return QString::fromUtf8(g_language == 2 ? c.en : c.ru);
    return value;
}

// Reverses colorCaption for what the author typed, after trimming surrounding blanks. The
// no-colour text is recognised only in the current language, while colour names are recognised in
// either language, case-insensitively. For example "Red" or "КРАСНЫЙ" both become "#ff0000": six
// lowercase hex digits, zero-padded. Anything else is returned exactly as typed, untrimmed, for
// the file's own parser to judge.
QString colorFromDisplay(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.compare(text("NoColor"), Qt::CaseInsensitive) == 0) return QStringLiteral("none");
    // A name in either language: the author may type what another session showed.
    for (const NamedColor& c : kColors)
        if (t.compare(QString::fromUtf8(c.ru), Qt::CaseInsensitive) == 0 ||
            t.compare(QString::fromUtf8(c.en), Qt::CaseInsensitive) == 0)
            return QStringLiteral("#%1").arg(c.rgb, 6, 16, QLatin1Char('0'));
    return typed;
}

// Built afresh on each call, so the names follow the language in force when the editor asks.
std::vector<std::pair<int, QString>> paperChoices() {
    std::vector<std::pair<int, QString>> out;
    for (const Paper& p : kPapers)
        out.emplace_back(p.code, QString::fromUtf8(g_language == 2 ? p.en : p.ru));
    return out;
}

// A non-integer code leaves ok false, so no row can match and the text comes back unchanged. For
// example "9" gives "A4", and "abc" gives "abc".
QString paperCaption(const QString& code) {
    bool ok = false;
    const int c = code.toInt(&ok);
    for (const Paper& p : kPapers)
        if (ok && p.code == c) return QString::fromUtf8(g_language == 2 ? p.en : p.ru);
    return code;
}

// Text that is not a number, for example an expression, is shown untouched. Otherwise the report
// units are converted to millimetres with two decimals and the unit word of the current language
// is added.
QString lengthForDisplay(const QString& units) {
    bool ok = false;
    const double v = units.toDouble(&ok);
    if (!ok) return units;
    return QString::number(unitsToMm(v), 'f', 2) + QLatin1Char(' ') + text("UnitMm");
}

// Example: " 12,5 мм " is trimmed, loses its "мм" suffix, and becomes "12.5", which is 12.5 mm.
// That is converted to report units and written in the file's length format. Text that still does
// not parse, such as "3 cm", is returned exactly as typed.
QString lengthFromDisplay(const QString& typed) {
    // Typed as shown: millimetres, with or without the unit, a comma or a point.
    QString t = typed.trimmed();
    // The current language's unit is tried first, then both spellings, so a unit typed in the
    // other session's language is also stripped. Only the first suffix that matches is removed.
    for (const QString& unit : {text("UnitMm"), QStringLiteral("mm"), QStringLiteral("мм")})
        if (t.endsWith(unit, Qt::CaseInsensitive)) {
            t.chop(unit.size());
            break;
        }
    t = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double mm = t.toDouble(&ok);
    return ok ? lengthText(mmToUnits(mm)) : typed;
}

// Chooses a display form by the property's type. Types that are not listed fall to the default
// branch and are shown as one line of at most 40 characters.
QString valueCaption(PropertyType type, const QString& value) {
    switch (type) {
        case PropertyType::Length:
        case PropertyType::SignedLength:
            return lengthForDisplay(value);
        case PropertyType::Bool:
            // Only the exact text "true" shows as yes; any other text, including "TRUE" or empty,
            // shows as no.
            return value == QLatin1String("true") ? text("True") : text("False");
        case PropertyType::Enum:
            return enumCaption(value);
        case PropertyType::Color:
            return colorCaption(value);
        case PropertyType::Real:
        case PropertyType::FontSize: {
            bool ok = false;
            const double v = value.toDouble(&ok);
            // At most six significant digits, so "10.500" shows as "10.5" and a value that does
            // not parse shows unchanged.
            return ok ? QString::number(v, 'g', 6) : value;
        }
        default: {
            QString one = value;
            // Line breaks become pilcrows so that the caption stays on one line.
            one.replace(QLatin1Char('\n'), QStringLiteral("¶"));
            // Text longer than 40 characters keeps 39 of them plus an ellipsis, which makes 40 in
            // all. For example 50 characters give 39 + "…".
            return one.size() > 40 ? one.left(39) + QStringLiteral("…") : one;
        }
    }
}

// English returns the message unchanged, because the patterns are written over the engine's
// English wording. Each line is translated separately. A line that matches no pattern keeps its
// English text, and an empty message comes back empty.
QString messageText(const QString& message) {
    if (g_language == 2) return message;
    QStringList lines;
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        // "[tag]: problem" lines of the memo check keep their tag.
        QString head, body = line;
        // The .* is greedy, so the tag runs to the last "]: " on the line. Whatever follows is
        // matched against the patterns.
        static const QRegularExpression tagged(QStringLiteral(R"(^(\[.*\]: )(.*)$)"));
        if (const auto m = tagged.match(line); m.hasMatch()) {
            head = m.captured(1);
            body = m.captured(2);
        }
        for (const Pattern& p : kMessages) {
            // The pattern is compiled again for every line and every row tried.
            const QRegularExpression re(QString::fromUtf8(p.en));
            const auto m = re.match(body);
            if (!m.hasMatch()) continue;
            QString out = QString::fromUtf8(p.ru);
            // Groups are substituted from the last to the first into the Russian template. A
            // placeholder with no matching group stays in the text.
            for (int g = m.lastCapturedIndex(); g >= 1; --g) {
                QString captured = m.captured(g);
                // Attribute names read as the editor shows them.
                if (g == 1 && QString::fromUtf8(p.en).startsWith(QLatin1String("^attribute (")))
                    captured = propertyCaption(captured);
                // Example: 'attribute width: "abc" is not a length' gives "Ширина: «abc» — не
                // длина".
                out.replace(QStringLiteral("{%1}").arg(g), captured);
            }
            body = out;
            break;
        }
        lines << head + body;
    }
    return lines.join(QLatin1Char('\n'));
}

void setLanguage(int l) {
    // Any value other than 2, including 0 or negative values, falls back to Russian.
    g_language = l == 2 ? 2 : 1;
}

int language() {
    return g_language;
}

QString knownText(const QString& key) {
    // Built once, on the first call, from the keys of kTexts; the initialisation of a
    // function-local static runs only once. If a key appeared twice, insert would keep the later
    // row.
    static const QHash<QString, const Entry*> index = [] {
        QHash<QString, const Entry*> h;
        for (const Entry& e : kTexts) h.insert(QString::fromLatin1(e.key), &e);
        return h;
    }();
    // value() returns a null pointer for a missing key, which becomes an empty string.
    const Entry* e = index.value(key);
    if (!e) return {};
    return QString::fromUtf8(g_language == 2 ? e->en : e->ru);
}

// Same lookup as knownText, but an unknown key comes back as the key itself, so a missing text
// shows its key instead of nothing.
QString text(const char* key) {
    const QString k = QString::fromLatin1(key);
    const QString t = knownText(k);
    return t.isEmpty() ? k : t;
}

}  // namespace tiberlan::engine::designer
