#pragma once
// Which buttons the full-size photo preview offers in its navigation bar:
// move to album, star and rotate. A plain set of switches that the source's
// class fills in once when it is made; the preview only reads them. The base
// offers none of them.

class ZVPhotoPreviewConfigProtocol
{
public:
    virtual ~ZVPhotoPreviewConfigProtocol() = default;
    // Sets the source's values; the base leaves every switch off.
    virtual void defaultConfig() = 0;
};

class ZVPhotoPreviewConfig : public ZVPhotoPreviewConfigProtocol
{
public:
    ZVPhotoPreviewConfig();
    ~ZVPhotoPreviewConfig() override;

    void defaultConfig() override;

    bool isNavBarMovePhotoItemVisable() const { return m_movePhoto; }
    void setIsNavBarMovePhotoItemVisable(bool visible) { m_movePhoto = visible; }
    bool isNavBarStarItemVisable() const { return m_star; }
    void setIsNavBarStarItemVisable(bool visible) { m_star = visible; }
    bool isNavBarRotateItemVisable() const { return m_rotate; }
    void setIsNavBarRotateItemVisable(bool visible) { m_rotate = visible; }

private:
    bool m_movePhoto = false;
    bool m_star = false;
    bool m_rotate = false;
};
