#pragma once

// The image set of the wizard's two lists, drawn from our SVGs: 0 an empty tick box,
// 1 ticked (also a row that ended well), 2 failure, 3..25 the busy animation; any
// other number an empty image of the same size.

#include <QIcon>

namespace tamrisk {

QIcon ObrazListy(int numer);
QIcon IkonaKatalogu();

}  // namespace tamrisk
