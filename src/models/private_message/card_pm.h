#pragma once

#include "models/private_message/card_pm_image.h"
#include "models/private_message/card_pm_redirection.h"

#include <QList>
#include <QString>

// A card attached to a message: a title, pictures, an introduction and a link.
struct CardPm {
    QString title;
    // Missing or null reads as none.
    QList<CardPmImage> images;
    // Kept as it came (null when missing); never shown.
    Json videos;
    QString intro;
    CardPmRedirection redirection;

    static CardPm fromJson(const Json& json);
    Json toJson() const;

    bool operator==(const CardPm& other) const = default;
};
