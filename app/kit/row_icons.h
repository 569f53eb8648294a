// The pictures of the rows of the lists, drawn here: the record kinds 1-5
// (a note, a coin, a bell, a start arrow, an address card), and for the
// accounting lists a wallet for an account, two arrows for an operation, a
// coin for a currency.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace krav::app {

QPixmap KindPicture(int kind);
QIcon AccountIcon();
QIcon OperationIcon();
QIcon CurrencyIcon();

}  // namespace krav::app
