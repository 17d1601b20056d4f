// The engine's boxes: one row per reason with its text and what it makes of the run. Every text
// lives here once; the places that raise a box name only the reason (and what it names).
#include "app/engine/UpdateEngine.h"

#include <iterator>

namespace kv {

namespace {

struct TBoxRow {
    TBoxReason Reason;
    // The whole text, or its fixed part when the box names something: the detail is set into it.
    const char* Text;
    const char* After;  // follows the detail
    TRunOutcome Before;   // before the first block went out
    TRunOutcome Writing;  // once blocks have gone out: a silent device is a failed write
};

constexpr TBoxRow cBoxes[] = {
    {brUpdated, "Версия устройства успешно обновлена.", "", roWritten, roWritten},
    {brDeviceSilent, "Устройство не отвечает на запросы.", "", roNoAnswer, roWriteFailed},
    {brNoAdapter, "Адаптер не обнаружен.", "", roNoAnswer, roNoAnswer},
    {brAdapterSilent, "Адаптер не отвечает на запросы.", "", roNoAnswer, roNoAnswer},
    {brNotIdentified, "Устройство не определилось!", "", roNoAnswer, roNoAnswer},
    {brUnknownError, "Неизвестная ошибка.", "", roNoAnswer, roWriteFailed},
    // Noise on the line answered the wake byte: no adapter answered.
    {brUnknownAdapter, "Неизвестный тип адаптера: ", "", roNoAnswer, roNoAnswer},
    {brTypeNotSet, "Тип устройства не установлен.", "", roWrongDevice, roWrongDevice},
    {brBadInit, "Устройство неправильно проинициализировано.", "", roWrongDevice, roWrongDevice},
    {brOtherFile, "Файл прошивки для другого устройства.", "", roWrongDevice, roWrongDevice},
    {brWrongModel, "Устройство не \"", "\".", roWrongDevice, roWrongDevice},
    {brChecksum, "Ошибка контрольной суммы.", "", roWriteFailed, roWriteFailed},
    {brWriteError, "Ошибка записи в устройство.", "", roWriteFailed, roWriteFailed},
    // The file's and the port component's own texts come as the detail.
    {brFileRefused, "", "", roFileRefused, roFileRefused},
    {brPortFailed, "", "", roPortFailed, roPortFailed},
};
static_assert(std::size(cBoxes) == brPortFailed + 1);
static_assert([] {
    for (size_t i = 0; i < std::size(cBoxes); ++i)
        if (cBoxes[i].Reason != i) return false;
    return true;
}(), "the rows follow TBoxReason");

const TBoxRow& RowOf(TBoxReason reason) { return cBoxes[reason]; }

}  // namespace

void TUpdateEngine::Box(TBoxReason reason, const std::string& detail) {
    const TBoxRow& row = RowOf(reason);
    ShowBox(row.Text + detail + row.After, reason == brUpdated ? mbkSuccess : mbkError, reason);
}

TRunOutcome TUpdateEngine::OutcomeOf(TBoxReason reason) const {
    return FWriting ? RowOf(reason).Writing : RowOf(reason).Before;
}

}  // namespace kv
