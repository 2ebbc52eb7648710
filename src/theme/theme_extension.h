#pragma once

// A typed addition to a theme, looked up by its type.
class ThemeExtension {
public:
    virtual ~ThemeExtension() = default;
};
