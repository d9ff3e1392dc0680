# The Qt program glimmerly is defined here (forms and Qt-side layers).
