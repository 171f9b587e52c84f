#include "designer/Texts.h"

#include <QHash>

namespace tiberlan::engine::designer {

namespace {

int g_language = 1;

struct Entry {
    const char* key;
    const char* ru;
    const char* en;
};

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

}  // namespace

void setLanguage(int l) {
    g_language = l == 2 ? 2 : 1;
}

int language() {
    return g_language;
}

QString knownText(const QString& key) {
    static const QHash<QString, const Entry*> index = [] {
        QHash<QString, const Entry*> h;
        for (const Entry& e : kTexts) h.insert(QString::fromLatin1(e.key), &e);
        return h;
    }();
    const Entry* e = index.value(key);
    if (!e) return {};
    return QString::fromUtf8(g_language == 2 ? e->en : e->ru);
}

QString text(const char* key) {
    const QString k = QString::fromLatin1(key);
    const QString t = knownText(k);
    return t.isEmpty() ? k : t;
}

}  // namespace tiberlan::engine::designer
